/*
 * Tracks a running peak per meter and publishes it in decibels at intervals. A reset crosses
 * threads as a flag: the caller silences the readings at once, and the next meter() call, for
 * whichever meter, restarts all peaks and counters.
 */
#include "dsp/framework/AmpHistory.h"
#include "dsp/framework/GainHelperV2.h"
#include <cmath>

AmpHistory::AmpHistory()
{
    peaks.fill(peakResetValue);
    for (auto& r : readings)
        r.store(-70.0f);
}

void AmpHistory::resetMetering() noexcept
{
    for (auto& r : readings)
        r.store(-70.0f, std::memory_order_relaxed);
    resetRequested.store(true, std::memory_order_release);
}

void AmpHistory::meter(Meter which, const float* samples, int numSamples) noexcept
{
    // The plain load keeps the costlier exchange for calls where a reset is waiting.
    if (resetRequested.load(std::memory_order_relaxed) && resetRequested.exchange(false, std::memory_order_acquire))
    {
        // A reading stored while the page reset them would otherwise outlive the reset.
        for (auto& r : readings)
            r.store(-70.0f, std::memory_order_relaxed);
        peaks.fill(peakResetValue);
        counters.fill(0);
    }
    float& peak = peaks[which];
    int& counter = counters[which];
    for (int i = 0; i < numSamples; ++i)
    {
        peak = std::max(peak, std::abs(samples[i]));
        // The sample that finds the counter already at the interval publishes, so an interval of
        // 882 gives a reading every 883 samples.
        if (counter < reportInterval)
            ++counter;
        else
        {
            readings[which].store(gainToDecibels(peak), std::memory_order_relaxed);
            peak = peakResetValue;
            counter = 0;
        }
    }
}

void AmpHistory::setMeterSampleRate(float rate) noexcept
{
    reportInterval = static_cast<int>(rate / reportRate);
}
