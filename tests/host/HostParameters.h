#pragma once
// Host parameters that the host tests move, by their index in the VST3 build's parameter list (a
// DAW knows them only that way), or by name where a test hosts the LV2 build.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace zorvtest
{
constexpr int effectsOnParameter = 60;
constexpr int compressorSoftKneeParameter = 64;
constexpr int ampEnabledParameter = 205;
constexpr int ampTypeParameter = 206; // six heads: normalised head / 5
constexpr int micOneIndexParameter = 281;
constexpr int cabinetIndexParameter = 283;
constexpr int soundModeParameter = 299;

/** A parameter by its name: the LV2 build's list holds one parameter more than the plug-in's ids, in
    front of them, so an index means another parameter there. */
inline juce::AudioProcessorParameter& parameterNamed(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(1024) == name)
            return *parameter;
    ADD_FAILURE() << "no parameter " << name;
    return *plugin.getParameters()[0];
}

/** The amp chain switches in or out with a 0.4 s crossfade from the next block on. */
inline void setAmpOn(juce::AudioPluginInstance& plugin, bool on)
{
    parameterNamed(plugin, "AMP-Enabled").setValueNotifyingHost(on ? 1.0f : 0.0f);
}
} // namespace zorvtest
