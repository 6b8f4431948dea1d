#pragma once
// Where the mouse is, for widgets whose look follows the pointer's live position rather than the
// last mouse event (hover frames re-read at every paint). The position comes from the desktop;
// tests without a display install their own source. Message thread only.

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

struct NXPointer
{
    /** The pointer's position on the screen: the desktop's unless replaced. */
    static std::function<juce::Point<int>()>& screenPosition();
    /** Whether the pointer lies inside the component's own bounds (0 <= x < width, 0 <= y < height). */
    static bool isInside(const juce::Component& component);
};
