#pragma once
// Whether a window's pixels can reach the screen at all: its native window is mapped, with every
// ancestor. The framework does not tell on X11 (a window unmapped without a window manager still
// "shows"), so a page that draws continuously asks this before each frame. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace NXWindowSight
{
/** Whether the peer's window and all its ancestors are mapped; true where that cannot be told. */
bool isMapped(juce::ComponentPeer& peer);
} // namespace NXWindowSight
