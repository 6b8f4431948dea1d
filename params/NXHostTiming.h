#pragma once
#include <atomic>

/** The host's tempo: the processor writes it every block and the pages show it from the message
    thread, so it is read and written whole. Relaxed: it orders nothing else. */
class NXTempo
{
public:
    NXTempo(double bpm = 120.0) noexcept : value(bpm) {}
    NXTempo(const NXTempo& other) noexcept : value(double(other)) {}
    NXTempo& operator=(const NXTempo& other) noexcept { return *this = double(other); }
    NXTempo& operator=(double bpm) noexcept
    {
        value.store(bpm, std::memory_order_relaxed);
        return *this;
    }
    operator double() const noexcept { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<double> value;
};

/** The host's tempo and position, filled by the processor every block; clocks point into it. */
struct NXHostTiming
{
    NXTempo tempo;
    int denominator = 4;
    double secondsPerSample = 1.0 / 44100.0;
    double ppqPerSample = 120.0 / 60.0 / 44100.0;
    double beatsPerSecond = 2.0;
    double ppqPerMs = 120.0 / 60.0 / 1000.0;
    bool playing = false;
    double position = 0.0;
};
