#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "gui/toolkit/NXSliderAndKnob.h"

NXSliderAndKnobLabel::~NXSliderAndKnobLabel()
{
    setOwner(nullptr);
}

void NXSliderAndKnobLabel::setOwner(NXSliderAndKnob* knob)
{
    if (owner_ != nullptr)
        owner_->valueLabel = nullptr;
    owner_ = knob;
    if (knob == nullptr)
        return;
    setEditable(true, false, false);
    knob->valueLabel = this;
    setText(NXSliderAndKnob::formatValue(knob->getValue(), knob->getInterval()) + knob->getTextValueSuffix(),
            juce::dontSendNotification);
}
