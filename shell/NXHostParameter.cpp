#include "shell/NXHostParameter.h"
#include "params/NXParameterList.h"
#include "params/QOMParameterUnits.h"
#include "params/QOMParameterValueNames.h"
#include <cmath>

namespace
{
juce::String shorten(const juce::String& text, int maximumStringLength)
{
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}

int stepCountOf(const NXParam& param)
{
    if (dynamic_cast<const NXParamBool*>(&param) != nullptr)
        return 2;
    if (dynamic_cast<const NXParamInt*>(&param) != nullptr)
        return juce::jmax(1, static_cast<int>(param.maxValue - param.minValue) + 1);
    return 0;
}

/** The parameter's own mapping between 0..1 and real units; a switch's range is off (0) to on (1),
    whatever range its row carries. Hosts divide by the range's width, so a parameter that has a
    single value (the metronome sound) gets a range one unit wide that maps onto that value. */
juce::NormalisableRange<float> rangeOf(const NXParam& param, bool isSwitch)
{
    const float lo = isSwitch ? 0.0f : param.minValue;
    const float hi = isSwitch ? 1.0f : juce::jmax(param.maxValue, lo + 1.0f);
    return { lo, hi, [&param](float, float, float x) { return param.deNormalize(x); },
             [&param](float, float, float v) { return param.normalise(v); },
             [](float start, float end, float v) { return juce::jlimit(start, juce::jmax(start, end), v); } };
}
} // namespace

NXHostParameter::NXHostParameter(NXParameterList& parameters, NXParam& parameter, const NXHostKind& kind)
    : juce::RangedAudioParameter(
          juce::ParameterID(identifierFor(parameter.id, kind), 1), parameter.shortName,
          juce::AudioProcessorParameterWithIDAttributes().withAutomatable(parameter.automatable)),
      list(parameters), param(parameter), hostKind(kind), id(parameter.id),
      isSwitch(dynamic_cast<const NXParamBool*>(&parameter) != nullptr), stepCount(stepCountOf(parameter)),
      range(rangeOf(parameter, isSwitch))
{
}

juce::String NXHostParameter::identifierFor(int id, const NXHostKind& hostKind)
{
    return "p" + (hostKind.isLv2() ? juce::String(id).paddedLeft('0', 3) : juce::String(id));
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

void NXHostParameter::announceValue()
{
    sendValueChangedMessageToListeners(getValue());
}

float NXHostParameter::getDefaultValue() const
{
    // Hosts reset to this and some (LV2) start the plug-in with it, so it is the real default.
    return param.normalise(param.defaultValue);
}

juce::String NXHostParameter::textOf(float value) const
{
    const auto& names = QOMParameterValueNames::namesOf(id);
    const int index = static_cast<int>(value - param.minValue);
    return index >= 0 && index < names.size() ? names[index] : param.getParamText(value);
}

juce::String NXHostParameter::getText(float normalisedValue, int maximumStringLength) const
{
    return shorten(textOf(param.deNormalize(normalisedValue)), maximumStringLength);
}

juce::String NXHostParameter::getCurrentValueAsText() const
{
    return textOf(list.getParameter(id));
}

float NXHostParameter::getValueForText(const juce::String& text) const
{
    // A choice takes its value's name (in any letter case) as well as the number.
    const int named = QOMParameterValueNames::namesOf(id).indexOf(text.trim(), true);
    if (named >= 0)
        return param.normalise(param.minValue + static_cast<float>(named));
    return param.normalise(param.getValueForText(text));
}

juce::String NXHostParameter::getLabel() const
{
    return QOMParameterUnits::unitOf(id);
}

bool NXHostParameter::isDiscrete() const
{
    return stepCount > 0;
}

bool NXHostParameter::isBoolean() const
{
    return isSwitch;
}

int NXHostParameter::getNumSteps() const
{
    return stepCount > 0 ? stepCount : juce::RangedAudioParameter::getNumSteps();
}
