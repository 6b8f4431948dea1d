#pragma once
// The host's change gestures around a slider drag of a parameter-bound control. Under VST3 a page
// opens the gesture when a drag starts and closes it when it ends, and forwards values only while
// it is open; under the other wrappers every value goes out. Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include "params/NXParam.h"
#include "shell/NXPluginExtAPI.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace NXHostGestures
{
/** The bound control of a slider, or null when it is bound to no parameter. */
inline NXAutomationControl* boundControl(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    return control != nullptr && control->getParamId() >= 0 && control->getParam() != nullptr ? control : nullptr;
}

/** Whether a slider's new value goes to the host now. */
inline bool forwards(NXPluginExtAPI& api, juce::Slider* slider)
{
    if (!api.isVst3Host())
        return true;
    auto* control = boundControl(slider);
    return control != nullptr && control->getParam()->gestureOpen.load();
}

inline void dragStarted(NXPluginExtAPI& api, juce::Slider* slider)
{
    auto* control = boundControl(slider);
    if (!api.isVst3Host() || control == nullptr)
        return;
    api.beginParameterGesture(control->getParamId());
    control->getParam()->gestureOpen = true;
}

inline void dragEnded(NXPluginExtAPI& api, juce::Slider* slider)
{
    auto* control = boundControl(slider);
    if (!api.isVst3Host() || control == nullptr || !control->getParam()->gestureOpen)
        return;
    api.endParameterGesture(control->getParamId());
    control->getParam()->gestureOpen = false;
}
} // namespace NXHostGestures
