#pragma once
// The polarity switch of an output channel: a 0.1 s linear ramp between +1 and −1, so that
// inverting passes through silence instead of jumping.

#include "dsp/framework/NXAmpGain.h"
#include <atomic>

class MixableChannelInversion
{
public:
    MixableChannelInversion();

    void setInverted(bool inv) noexcept;
    bool isInverted() const noexcept { return inverted.load(); }
    /** Ramp length := ⌊ramp time · rate⌋; snaps to the target. */
    void setPolaritySampleRate(float rate) noexcept;

    std::atomic<bool> inverted { false };
    float polarityRampTime = 0.1f;
    LinearRamp polarity;
};
