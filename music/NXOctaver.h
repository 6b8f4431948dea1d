#pragma once
// Glides the instrument's octaver pitch factor up to an octave and back down. Ticked on the audio
// thread; turning it off returns the factor to rest.

#include "music/NXClock.h"

class NXInstrument;

class NXOctaver : public NXClock
{
public:
    explicit NXOctaver(NXInstrument* owner) : instrument(owner) {}

    bool onHit() override;
    void turnOff() override;

    bool rising = false;
    double shift = 0.0; // semitones
    double rate = 0.0;  // semitones per event while rising
    NXInstrument* instrument;
};
