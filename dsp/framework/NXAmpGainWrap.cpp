/*
 * Adds a base level and the readings of the linked knobs in decibels, and gives the sum to its
 * gain as the new target.
 */
#include "dsp/framework/NXAmpGainWrap.h"

NXAmpGainWrap::NXAmpGainWrap(SingleValueControl* control, const GainHelperV2& curve) : baseGain(curve.outMid)
{
    // The base already holds the middle output, so the linked curve must read 0 there or that
    // level would count twice.
    linkControl(links, this, control, curve.centred());
    updateGainFromControls();
    addSubProcessor(&gain);
}

void NXAmpGainWrap::updateGainFromControls() noexcept
{
    gain.setTargetDecibels(baseGain + sumLinearReadings(links));
}
