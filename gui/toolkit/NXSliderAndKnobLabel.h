#pragma once
// The read-out label that a page shares among its knobs: attached to the knob being dragged, which
// keeps its text current. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class NXSliderAndKnob;

class NXSliderAndKnobLabel : public juce::Label
{
public:
    ~NXSliderAndKnobLabel() override;

    /** Attaches the read-out to a knob (null detaches it) and shows the knob's value. */
    void setOwner(NXSliderAndKnob* knob);
    NXSliderAndKnob* getOwner() const noexcept { return owner_; }

private:
    NXSliderAndKnob* owner_ = nullptr;
};
