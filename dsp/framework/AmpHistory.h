#pragma once
// Peak meters of the amp module and the output channels: the audio thread folds samples into a
// running peak and publishes a reading in dB every report interval; the page reads the readings.

#include <array>
#include <atomic>

class AmpHistory
{
public:
    enum Meter
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight
    };

    AmpHistory();

    /** Folds a channel's samples into one meter (audio thread). */
    void meter(Meter which, const float* samples, int numSamples) noexcept;
    /** Report interval := (int)(rate / report rate). */
    void setMeterSampleRate(float rate) noexcept;
    /** The latest reading in dB (any thread). */
    float reading(Meter which) const noexcept { return readings[which].load(std::memory_order_relaxed); }
    /** Any thread (the page that stops showing the meters): the readings show silence (-70 dB) at
        once; the running peaks and counters, which only the audio thread touches, restart at its
        next metered samples. */
    void resetMetering() noexcept;

    /** Whether a page shows these meters: the audio thread meters only while it is set. */
    std::atomic<bool> meteringOn { false };
    float peakResetValue = 0.00031622776f;
    int reportInterval = 882;
    float reportRate = 50.0f;

private:
    std::array<float, 4> peaks;
    std::array<std::atomic<float>, 4> readings;
    std::array<int, 4> counters {};
    std::atomic<bool> resetRequested { false };
};
