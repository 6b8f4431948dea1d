#pragma once
// The film-strip knob: draws one frame of a vertical strip (frame k at y = k * component height) by
// its value, and moves the knobs linked to it by the same amount. Message thread only.

#include "gui/toolkit/NXSliderAndKnob.h"
#include <vector>

class NXKnob : public NXSliderAndKnob
{
public:
    NXKnob(juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
           NXParameterList* list, int id);

    void paint(juce::Graphics& g) override;
    void valueChanged() override;

    /** The strip frame shown for the current value, given the strip's number of frames. */
    int frameIndex(int frames) const;

    /** Knobs that move by the same amount as this one; the owning page fills and clears it. */
    std::vector<NXKnob*> linkedKnobs;
    /** The value at which the linked knobs were last aligned. */
    double lastValue = 0.0;
};
