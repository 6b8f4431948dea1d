#pragma once
// A triangle vibrato through the instrument's mod-wheel pitch factor. Ticked on the audio thread
// until it is turned off, which returns the factor to rest.

#include "music/NXClock.h"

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
    float depth; // semitones
    float amount = 0.0f;
    int period; // events per vibrato cycle
    NXInstrument* instrument;
};
