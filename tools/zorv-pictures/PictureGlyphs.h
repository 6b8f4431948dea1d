#pragma once
// Small vector symbols that icons and buttons carry ("tick", "close", "folder", "arrow-right" ...).
// Unknown names draw a dot, so a manifest row never fails on a symbol still to be designed.

#include <juce_graphics/juce_graphics.h>

namespace PictureGlyphs
{
void draw(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);
juce::StringArray names();
} // namespace PictureGlyphs
