#pragma once
// The drawers of the generated pictures: one per role the editor uses (backgrounds, n-state buttons,
// switches, lamps, knob and slider strips, handles, meters, text plates, icons, keys, markers, guide
// lines, illustrations). All share one dark style (PictureStyle) and draw with JUCE's software
// renderer only, so the same manifest row always gives the same pixels and no display is needed.

#include "PictureManifest.h"
#include <juce_graphics/juce_graphics.h>

namespace PictureDrawers
{
/** Draws every frame of a row; an invalid image when the row has a problem. */
juce::Image draw(const PictureSpec& spec);
/** What keeps a row from being drawn: an unknown drawer, icon or picture kind; empty when none. */
juce::String problem(const PictureSpec& spec);
bool exists(const juce::String& drawer);
juce::StringArray names();
/** The PNG bytes of a picture; identical for identical pixels. */
juce::MemoryBlock encodePng(const juce::Image& image);
} // namespace PictureDrawers
