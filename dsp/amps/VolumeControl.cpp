/*
 * Passes a knob change to the gains around a band-split distortion and lines the three up for
 * processing.
 */
#include "dsp/amps/VolumeControl.h"

void VolumeControl::setValue(float v) noexcept
{
    // Stored ahead of the base setValue, because the pre gain is updated from it first.
    value = v;
    if (preGain != nullptr)
        preGain->updateGainFromControls();
    SingleValueControl::setValue(v);
    if (postGain != nullptr)
        postGain->updateGainFromControls();
}

void VolumeControl::wireStages(NXAmpGainWrap* pre, NXAmpGainWrap* post)
{
    preGain = pre;
    postGain = post;
    if (preGain != nullptr)
        addSubProcessor(preGain);
    addSubProcessor(&distortion);
    if (postGain != nullptr)
        addSubProcessor(postGain);
}
