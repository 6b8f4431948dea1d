#pragma once
// Text in the generated pictures: captions, name plates and scales, always in the plug-in's
// embedded faces, so a picture looks the same on every machine that builds it.

#include <juce_graphics/juce_graphics.h>

namespace PictureText
{
enum class Weight
{
    regular,
    medium,
    bold,
};

/** An embedded face at a height in pixels. */
juce::Font font(Weight weight, float height);

/** Text centred in an area, on up to `lines` lines, squeezed or shrunk to fit. */
void draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
          juce::Colour colour, int lines = 1);
} // namespace PictureText
