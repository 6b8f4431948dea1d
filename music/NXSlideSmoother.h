#pragma once
// Plays a slide as a run of single notes, one semitone or fret per event, faster as it goes: as MIDI
// events (string -1) or as control messages on one string. Ticked on the audio thread.

#include "music/NXClock.h"

class NXInstrument;

class NXSlideSmoother : public NXClock
{
public:
    bool onHit() override;

    int current = -1;
    int target = -1; // -1 once the slide is done
    int velocity = 1;
    int stepTime = 1; // ms to the next event
    int string = -1;
    bool ascending = false;
    int finalVelocity = -1;
    NXInstrument* instrument = nullptr;

private:
    void play(int value, bool noteOn);
};
