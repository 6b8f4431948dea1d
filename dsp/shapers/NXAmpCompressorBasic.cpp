/*
 * Turns knob readings into the targets of a model's gains and its distortion value. Linking a
 * control stores it and recomputes the affected value at once, so the model matches the knob
 * before the next updateFromControls.
 */
#include "dsp/shapers/NXAmpCompressorBasic.h"
#include "dsp/framework/GainHelperV2.h"

void NXAmpCompressorBasic::setThreshold(float dB) noexcept
{
    threshold.setTargetValue(decibelsToGain(dB));
}

void NXAmpCompressorWrap::addInputGainControl(SingleValueControl* control, const GainHelperV2& curve)
{
    linkControl(inputLinks, this, control, curve.centred());
    updateInputGain();
}

void NXAmpCompressorWrap::addOutputGainControl(SingleValueControl* control, const GainHelperV2& curve)
{
    linkControl(outputLinks, this, control, curve.centred());
    updateOutputGain();
}

void NXAmpCompressorWrap::addDistControl(SingleValueControl* control, const GainHelperV2& curve)
{
    linkControl(distortionLinks, this, control, curve);
    updateDistortion();
}

void NXAmpCompressorWrap::updateFromControls() noexcept
{
    updateInputGain();
    updateOutputGain();
    updateDistortion();
}

void NXAmpCompressorWrap::updateInputGain() noexcept
{
    // Readings add up in dB on top of the base: a base of -3 dB with links reading 2 and 4 gives a
    // target of 3 dB.
    model->inputGain.setTargetDecibels(model->inputGain.baseGain + sumLinearReadings(inputLinks));
}

void NXAmpCompressorWrap::updateOutputGain() noexcept
{
    model->outputGain.setTargetDecibels(model->outputGain.baseGain + sumLinearReadings(outputLinks));
}

void NXAmpCompressorWrap::updateDistortion() noexcept
{
    model->setDist(model->baseDistortion + sumLinearReadings(distortionLinks));
}
