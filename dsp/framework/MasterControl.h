#pragma once
// A knob that carries its own output gain: the level knob of pedals and amps. Processing it
// applies the gain.

#include "dsp/framework/NXAmpGainWrap.h"

class MasterControl : public SingleValueControl
{
public:
    MasterControl(const GainHelperV2& curve, float value);

    void setValue(float v) noexcept override;
    /** Adds x dB to the level at every knob position; exactly 0 restores the constructor's curve. */
    void setExtraGain(float x) noexcept;

private:
    NXAmpGainWrap wrap;
    GainHelperV2 curve;
};
