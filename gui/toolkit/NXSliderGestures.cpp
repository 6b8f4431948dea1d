/*
 * Brackets a slider drag with the host's begin and end calls, using gestureOpen on the parameter
 * record as the shared state, so under VST3 begin() has to run before mayForward() lets values
 * through.
 */
#include "gui/toolkit/NXSliderGestures.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "params/NXParam.h"
#include "shell/NXPluginExtAPI.h"

namespace
{
/** The slider's parameter record when it is bound and the host is VST3; null otherwise. */
NXParam* vst3Parameter(NXPluginExtAPI& api, juce::Slider* slider, int& id)
{
    // The cast gives null for a null slider and for one without automation support, and both then
    // count as unbound.
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (!api.isVst3Host() || control == nullptr || control->getParamId() < 0)
        return nullptr;
    id = control->getParamId();
    return control->getParam();
}
} // namespace

void NXSliderGestures::begin(NXPluginExtAPI& api, juce::Slider* slider)
{
    int id = -1;
    if (NXParam* param = vst3Parameter(api, slider, id))
    {
        api.beginParameterGesture(id);
        param->gestureOpen = true;
    }
}

void NXSliderGestures::end(NXPluginExtAPI& api, juce::Slider* slider)
{
    int id = -1;
    // An end without an open gesture does nothing, so a repeated end does not reach the host.
    if (NXParam* param = vst3Parameter(api, slider, id); param != nullptr && param->gestureOpen)
    {
        api.endParameterGesture(id);
        param->gestureOpen = false;
    }
}

bool NXSliderGestures::mayForward(NXPluginExtAPI& api, juce::Slider* slider)
{
    if (!api.isVst3Host())
        return true;
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    return control != nullptr && control->getParam() != nullptr && control->getParam()->gestureOpen;
}
