#pragma once
// The momentary picture button of the pages: a two-frame strip (released above, pressed below) with
// an optional short text on it. The base of the menu, export and MIDI buttons. Message thread only.

#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>

class NXClickButton : public juce::Button, public NXImageControl
{
public:
    NXClickButton(juce::Button::Listener* listener, const char* imageData, int imageSize, juce::String text);

    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    /** Drawn beneath the frame while the mouse is over the button; without it the frame dims. */
    juce::Image overImage_;
};

namespace NXStrip
{
/** Draws frame `frame` of a vertical strip whose frames are `height` pixels high at (0, 0), 1:1. */
void drawFrame(juce::Graphics& g, const juce::Image& strip, int frame, int width, int height);
/** Draws the upper or the lower half of a two-frame strip into (0, 0, width, height). */
void drawHalf(juce::Graphics& g, const juce::Image& strip, bool lower, int width, int height);
/** The image control's text over the whole component, centred, shifted by its offset. */
void drawText(juce::Graphics& g, const NXImageControl& control, const juce::String& text, int width, int height);
} // namespace NXStrip
