/*
 * Connects knobs to the processors they drive: a link stores the knob with its curve, and a
 * changed knob makes its processors sum their links afresh.
 */
#include "dsp/framework/SingleValueControl.h"

float sumLinearReadings(const ControlLinks& links) noexcept
{
    float sum = 0.0f;
    for (const auto& [control, curve] : links)
        sum += curve.linearReading(control->getValue());
    return sum;
}

float sumDecibelOffsets(const ControlLinks& links) noexcept
{
    float sum = 0.0f;
    for (const auto& [control, curve] : links)
        sum += curve.decibelReading(control->getValue()) - curve.outMid;
    return sum;
}

void SingleValueControl::setValue(float v) noexcept
{
    // Stored before the loop, since the processors read it back through getValue.
    value = v;
    for (auto* p : linkedProcessors)
        if (auto* linked = dynamic_cast<LinkedToControls*>(p))
            linked->updateFromControls();
}

void SingleValueControl::addLinkedProcessor(AmpProcessor* p)
{
    linkedProcessors.addIfNotAlreadyThere(p);
}

void linkControl(ControlLinks& links, AmpProcessor* p, SingleValueControl* control, const GainHelperV2& curve)
{
    // A second curve on the same knob adds a link but no second update. Linking alone re-evaluates
    // nothing.
    links.emplace_back(control, curve);
    control->addLinkedProcessor(p);
}
