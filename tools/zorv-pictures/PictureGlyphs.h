#pragma once
// Small vector symbols that icons and buttons carry ("tick", "close", "folder", "arrow-right" ...).
// The manifest names only existing symbols (the generator refuses others); code that asks for an
// unknown one gets a dot.

#include <juce_graphics/juce_graphics.h>

namespace PictureGlyphs
{
void draw(juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area, juce::Colour colour);
juce::StringArray names();
} // namespace PictureGlyphs
