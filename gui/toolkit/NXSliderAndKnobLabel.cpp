/*
 * Pairs a label with one knob at a time through a pointer on each side, which setOwner() changes
 * together, and checks typed text against that knob's range and value.
 */
#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "gui/toolkit/NXSliderAndKnob.h"

NXSliderAndKnobLabel::NXSliderAndKnobLabel(juce::String suffix, const juce::String& text, const char* imageData,
                                           int imageSize)
    : NXLabel(std::move(suffix), text, imageData, imageSize)
{
}

NXSliderAndKnobLabel::~NXSliderAndKnobLabel()
{
    setOwner(nullptr);
}

void NXSliderAndKnobLabel::setOwner(NXSliderAndKnob* knob)
{
    // The previous knob must let go first, or it would go on writing its values into a label that
    // now shows another knob.
    if (owner_ != nullptr)
        owner_->valueLabel = nullptr;
    owner_ = knob;
    if (knob == nullptr)
        return;
    setEditable(true, false, false);
    knob->valueLabel = this;
    suffix_ = knob->getTextValueSuffix();
    setText(NXSliderAndKnob::formatValue(knob->getValue(), knob->getInterval()), juce::dontSendNotification);
}

bool NXSliderAndKnobLabel::accepts(const juce::String& t, double minimum, double maximum, double current)
{
    const int dots = t.length() - t.removeCharacters(".").length();
    const int minuses = t.length() - t.removeCharacters("-").length();
    // A minus may only lead and a point may not stand at either end: "-1.5" passes this test,
    // while "1-5", ".5" and "5." fail.
    if (t.isEmpty() || minuses > 1 || (minuses == 1 && !t.startsWith("-")) || dots > 1 || t.startsWith(".") ||
        t.endsWith("."))
        return false;
    const double v = t.getDoubleValue();
    // Both ends of the range are allowed.
    return v <= maximum && v >= minimum && v != current;
}

void NXSliderAndKnobLabel::editorValueChanged(juce::TextEditor& editor)
{
    if (owner_ == nullptr)
        return;
    const auto typed = editor.getText();
    if (accepts(typed, owner_->getMinimum(), owner_->getMaximum(), owner_->getValue()))
        editor.setText(typed, true);
    else
        editor.setText(getText(), true);
}
