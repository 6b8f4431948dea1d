#pragma once
// What a host does with a saved state before the plug-in sees it. JUCE's hosting keeps the plug-in's
// own state inside a wrapper of the format's (an XML document for VST3, a Turtle text for LV2) and
// drops a wrapper it cannot read without a word: the plug-in is never asked, and the render would play
// as if the state had loaded. The offline host reads the wrapper first, with the checks every outside
// document passes here, and says why it refuses one.

#include <juce_core/juce_core.h>

namespace HostStateCheck
{
/** Why the host library would drop this state of a plug-in of the format ("VST3", "LV2", "VST"),
    worded to follow "is"; empty when it hands the state to the plug-in. */
juce::String refusalOf(const juce::String& formatName, const juce::MemoryBlock& state);
} // namespace HostStateCheck
