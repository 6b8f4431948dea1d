#pragma once
// A triangle vibrato through the instrument's mod-wheel pitch factor. Ticked on the audio thread
// until it is turned off, which returns the factor to rest. Its depth, amount and period are set by
// parameter changes on other threads: atomics, of which a late value only affects the next step.

#include "music/NXClock.h"
#include <atomic>

class NXInstrument;

class NXAutoModWheel : public NXClock
{
public:
    NXAutoModWheel(double interval, double multiplier, float depth, int period, NXInstrument* owner)
        : baseInterval(interval), baseMultiplier(multiplier), depth(depth), period(period), instrument(owner)
    {
    }

    bool onHit() override;
    void turnOff() override;

    double baseInterval;
    double baseMultiplier;
    /** Events per cycle for a rate setting and the host's time-signature denominator: one cycle
        lasts denominator × rate / 32 quarter notes. Ignored unless both are above 0. */
    void setRate(int denominator, int rate) noexcept;

    std::atomic<float> depth; // semitones
    std::atomic<float> amount { 0.0f };
    std::atomic<int> period; // events per vibrato cycle
    NXInstrument* instrument;
};
