#pragma once
// Strums the current chord string by string over the strum time. Ticked on the audio thread; the
// control module owns it. (Least form: the clock and its target; strums come with the strummer.)

#include "music/NXClock.h"

class NXInstrument;

class NXStrummer : public NXClock
{
public:
    explicit NXStrummer(NXInstrument* owner) : instrument(owner) {}

    bool onHit() override { return true; }

    NXInstrument* instrument;
};
