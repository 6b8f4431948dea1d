#pragma once
// One note's envelope: the times and sustain level of its group, completed by the configurator,
// and the per-frame coefficients a voice derives from them when it starts the note.
// A plain value record: copied into each voice, never shared between threads.

#include <cstdint>

struct NXEnvelopeConfig
{
    /** Which stage a live envelope change of the configurator addresses. */
    enum EnvType
    {
        Attack,
        Decay,
        Sustain,
        Release
    };

    // Derived by the voice when it starts the note.
    float attackCoef = 0.0f;
    float decayCoef = 0.0f;
    float sustainLevel = 0.0f; // linear
    float releaseCoef = 0.0f;
    float fastReleaseCoef = 0.0f;

    float attackTime = 0.0f;      // seconds
    float decayTime = 0.0f;       // seconds
    float sustain = 0.0f;         // dB; below -97 dB the sustain level is 0
    float releaseTime = 0.0f;     // seconds
    float fastReleaseTime = 0.0f; // seconds
    uint64_t holdCounter = 0;     // frames of hold already spent
    uint64_t holdFrames = 0;      // derived: hold time x sample rate
    float holdTime = 0.0f;        // seconds at full level between attack and decay
    bool longRelease = false;     // the release lasts 90 s whatever its time
};
