#pragma once
// The generated pictures' shared look: a dark, flat-with-depth style with one blue accent.
// A manifest row may replace any of these colours by name (e.g. "accent=ff00b0ec").

#include "PictureManifest.h"
#include <juce_graphics/juce_graphics.h>

struct PictureStyle
{
    juce::Colour base { 0xff1b1e23 };      // window backgrounds
    juce::Colour panel { 0xff262a31 };     // raised surfaces
    juce::Colour edge { 0xff3b414b };      // outlines
    juce::Colour highlight { 0xff4a515c }; // hover outlines, top bevels
    juce::Colour shadow { 0xff0c0d10 };    // drop shadows, inset fills
    juce::Colour text { 0xffdcdcdc };      // glyphs and icons
    juce::Colour accent { 0xff00b0ec };    // "on", pointers, value arcs
    juce::Colour warm { 0xffd7aa5f };      // secondary accent (lamps, markers)

    /** The style with the row's colour arguments applied. */
    static PictureStyle forSpec(const PictureSpec& spec);
    static juce::Colour parseColour(const juce::String& text, juce::Colour fallback);
};
