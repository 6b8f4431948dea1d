#pragma once
// The picture strip most widgets draw themselves from, with the font, colour and offset of the text
// some of them draw on it. Pages assign the text fields directly after construction. Message thread.

#include "gui/toolkit/NXPalette.h"

#include <juce_graphics/juce_graphics.h>

class NXImageControl
{
public:
    /** Decodes the embedded picture through the image cache, so widgets sharing a picture share
        one decoded image; no data leaves the image invalid. */
    NXImageControl(const char* data, int size);
    virtual ~NXImageControl() = default;

    juce::Image image_;
    juce::Font font_ { "Helvetica", 8.5f, juce::Font::plain };
    juce::Colour imageTextColour_ { NXPalette::Image::text };
    int textX_ = 0;
    int textY_ = 0;
};
