// Kept apart from the rest of the toolkit: it needs the X headers, which the framework only offers
// on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "gui/toolkit/NXWindowSight.h"

namespace NXWindowSight
{
#if JUCE_LINUX || JUCE_BSD
bool isMapped(juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* window = peer.getNativeHandle();
    if (display == nullptr || window == nullptr)
        return true;
    XWindowAttributes attributes {};
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // IsViewable: the window and all its ancestors are mapped.
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(display, reinterpret_cast<::Window>(window),
                                                                 &attributes) != 0 &&
           attributes.map_state == IsViewable;
}
#else
bool isMapped(juce::ComponentPeer&)
{
    return true;
}
#endif
} // namespace NXWindowSight
