#pragma once
// The read-out label that a page shares among its knobs: attached to the knob being dragged, which
// keeps its text current; a typed value stands only when it is a number in the knob's range that
// differs from its value. Message thread only.

#include "gui/toolkit/NXLabel.h"

class NXSliderAndKnob;

class NXSliderAndKnobLabel : public NXLabel
{
public:
    explicit NXSliderAndKnobLabel(juce::String suffix = {}, const juce::String& text = {},
                                  const char* imageData = nullptr, int imageSize = 0);
    ~NXSliderAndKnobLabel() override;

    /** Attaches the read-out to a knob (null detaches it) and shows the knob's value. */
    void setOwner(NXSliderAndKnob* knob);
    NXSliderAndKnob* getOwner() const noexcept { return owner_; }

    void editorValueChanged(juce::TextEditor& editor) override;
    /** Whether a typed text may stand for a knob with this range and value. */
    static bool accepts(const juce::String& text, double minimum, double maximum, double current);

private:
    NXSliderAndKnob* owner_ = nullptr;
};
