#pragma once
// The host's change gesture around a drag of a parameter-bound slider, as every page frames it:
// under the VST3 wrapper a drag opens the gesture of the slider's parameter and its end closes it,
// and values travel only while it is open; other wrappers get every value and no gesture from the
// page. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class NXPluginExtAPI;

namespace NXSliderGestures
{
/** A drag starts: opens the gesture of the slider's parameter (VST3 only). */
void begin(NXPluginExtAPI& api, juce::Slider* slider);
/** A drag ends: closes the gesture the drag opened (VST3 only). */
void end(NXPluginExtAPI& api, juce::Slider* slider);
/** Whether a value of the slider may go to the host now. */
bool mayForward(NXPluginExtAPI& api, juce::Slider* slider);
} // namespace NXSliderGestures
