#include "shell/NXHostParameter.h"
#include "params/NXParameterList.h"
#include <cmath>

namespace
{
juce::String shorten(const juce::String& text, int maximumStringLength)
{
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}
} // namespace

NXHostParameter::NXHostParameter(NXParameterList& parameters, NXParam& parameter, const NXHostKind& kind)
    : juce::AudioProcessorParameterWithID(
          juce::ParameterID("p" + juce::String(parameter.id), 1), parameter.shortName,
          juce::AudioProcessorParameterWithIDAttributes().withAutomatable(parameter.automatable)),
      list(parameters), param(parameter), hostKind(kind), id(parameter.id)
{
}

float NXHostParameter::getValue() const
{
    return param.normalisedValue;
}

void NXHostParameter::setValue(float newValue)
{
    // While the processor reports a change, the host hands the same value straight back; under VST3
    // a value that crosses a gesture the processor holds open would undo the editor's change.
    const bool vst3Blocked = hostKind.isVst3() && param.gestureOpen;
    if (!param.notifyingHost && !vst3Blocked)
        applyValue(newValue);
}

void NXHostParameter::applyValue(float newValue)
{
    if (param.hostLocked || !std::isfinite(newValue))
        return;
    const float x = juce::jlimit(0.0f, 1.0f, newValue);
    list.setParameter(id, param.deNormalize(x));
    param.normalisedValue = x;
    list.markEcho(id);
}

float NXHostParameter::getDefaultValue() const
{
    // Hosts reset to this and some (LV2) start the plug-in with it, so it is the real default.
    return param.normalise(param.defaultValue);
}

juce::String NXHostParameter::getText(float normalisedValue, int maximumStringLength) const
{
    return shorten(param.getParamText(param.deNormalize(normalisedValue)), maximumStringLength);
}

juce::String NXHostParameter::getCurrentValueAsText() const
{
    return param.getParamText(list.getParameter(id));
}

float NXHostParameter::getValueForText(const juce::String& text) const
{
    return param.normalise(param.getValueForText(text));
}
