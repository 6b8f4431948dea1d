/*
 * Turns sample streams into peak readings in decibels, published through atomics.
 */
#include "dsp/AmpHistory.h"
#include "dsp/GainHelperV2.h"
#include <cmath>

AmpHistory::AmpHistory()
{
    peaks.fill(peakResetValue);
    for (auto& r : readings)
        r.store(-70.0f);
}

void AmpHistory::meter(Meter which, const float* samples, int numSamples) noexcept
{
    float& peak = peaks[which];
    int& counter = counters[which];
    for (int i = 0; i < numSamples; ++i)
    {
        peak = std::max(peak, std::abs(samples[i]));
        // The sample that finds the counter full publishes instead of counting: with an interval
        // of 4, the fifth sample reports. Peak and counter carry over between calls.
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
