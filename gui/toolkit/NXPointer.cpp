/*
 * Answers whether the pointer is over a component by asking one shared, replaceable position
 * source anew at each call.
 */
#include "gui/toolkit/NXPointer.h"

#include <limits>

std::function<juce::Point<int>()>& NXPointer::screenPosition()
{
    // Half the int minimum lies off every screen yet leaves room to subtract offsets without
    // overflow.
    static std::function<juce::Point<int>()> source = []
    {
#if JUCE_LINUX || JUCE_BSD
        // Asking X for the pointer without a display crashes: headless tools have no pointer.
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
            return juce::Point<int>(std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::min() / 2);
#endif
        return juce::Desktop::getMousePosition();
    };
    return source;
}

// Replacing the source changes later answers here too.
bool NXPointer::isInside(const juce::Component& component)
{
    const auto local = component.getLocalPoint(nullptr, screenPosition()());
    return local.x >= 0 && local.y >= 0 && local.x < component.getWidth() && local.y < component.getHeight();
}
