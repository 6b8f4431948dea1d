#pragma once
// Ramped volume, the mix-in of the output channels and the amp module.

#include "dsp/framework/NXAmpGain.h"

class VolCtrl
{
public:
    VolCtrl(float lowerBound, float upperBound, float knobValue, float rampTime);
    virtual ~VolCtrl() = default;

    /** Clamps a linear gain to the bounds and ramps to it. */
    virtual void adjustVolume(float g) noexcept = 0;
    /** The knob law: -33 dB at 0.1, 0 dB at 5, the upper bound in dB at 10, the lower bound at 0. */
    virtual void updateGain(float k) noexcept;

    /** out := in · gain · factor on two channels. */
    void applyGain(int numSamples, const float* const* in, float* const* out) noexcept;
    /** Ramp length := ⌊ramp time · rate⌋; snaps to the target. */
    void setRampSampleRate(float rate) noexcept;

    float lowerBound, upperBound, knobValue;
    LinearRamp gain;
    float factor = 1.0f;
    float rampTime;
};

class MixableChannelGain : public VolCtrl
{
public:
    MixableChannelGain();
    void adjustVolume(float g) noexcept override;
};
