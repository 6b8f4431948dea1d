#pragma once
// A gain node whose level in dB is a base plus the curves of the knobs linked to it.

#include "dsp/framework/NXAmpGain.h"
#include "dsp/framework/SingleValueControl.h"

class NXAmpGainWrap : public AmpProcessor, public LinkedToControls
{
public:
    /** Base := curve.outMid; links the control with the centred curve; the gain ramps from 1.0 to
        the curve's level at the control's position unless a setSampleRate snaps it first. */
    NXAmpGainWrap(SingleValueControl* control, const GainHelperV2& curve);

    /** dB := base + Σ linear readings; the gain ramps to it. */
    void updateGainFromControls() noexcept;
    void updateFromControls() noexcept override { updateGainFromControls(); }

    /** Replaces the curve of the first link (MasterControl's extra gain). */
    void setFirstCurve(const GainHelperV2& curve) noexcept { links.front().second = curve; }

    NXAmpGain& getGain() noexcept { return gain; }
    float baseGain;

private:
    NXAmpGain gain;
    ControlLinks links;
};
