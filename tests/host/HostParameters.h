#pragma once
// Host parameters that the host tests move, by their index in the plug-in's parameter list: a DAW
// knows them only that way.

#include <juce_audio_processors/juce_audio_processors.h>

namespace zorvtest
{
constexpr int effectsOnParameter = 60;
constexpr int ampEnabledParameter = 205;
constexpr int ampTypeParameter = 206; // six heads: normalised head / 5
constexpr int micOneIndexParameter = 281;
constexpr int cabinetIndexParameter = 283;
constexpr int soundModeParameter = 299;

/** The amp chain switches in or out with a 0.4 s crossfade from the next block on. */
inline void setAmpOn(juce::AudioPluginInstance& plugin, bool on)
{
    plugin.getParameters()[ampEnabledParameter]->setValueNotifyingHost(on ? 1.0f : 0.0f);
}
} // namespace zorvtest
