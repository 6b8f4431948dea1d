#pragma once
// The amp heads' faces: tolex, the control panel, the name plate, a caption at every control and a
// scale around every knob, all placed from the faces' own control table.

#include <juce_graphics/juce_graphics.h>

namespace PictureFaces
{
/** Whether the face table has row `layout`. */
bool hasLayout(int layout);
/** Face `layout` of the table in `area`: `tolex` around a panel of colour `panel`. */
void drawAmpFace(juce::Graphics& g, juce::Rectangle<float> area, int layout, juce::Colour tolex, juce::Colour panel);
} // namespace PictureFaces
