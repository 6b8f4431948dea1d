#pragma once
// Ramped left/right balance, linear: at +100 the left side is silent and the right untouched.

#include "dsp/framework/NXAmpGain.h"

class Panning
{
public:
    Panning();

    /** p clamped to [-100, 100]; the far side's gain ramps to |1 − |p|/100|. */
    void setPan(float p) noexcept;
    /** Ramp length := ⌊ramp time · rate⌋ on both sides; snaps to the targets. */
    void setPanSampleRate(float rate) noexcept;
    /** Multiplies left and right by their ramped gains. */
    void applyPan(int numSamples, float* const* channels) noexcept;

    LinearRamp leftGain, rightGain;
    float pan = 0.0f;
    float panRampTime = 0.05f;
};
