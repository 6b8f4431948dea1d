#pragma once
// One of the host's parameters: host index i is parameter id i of the parameter list (ids 0 to 324).
// The host reads and writes normalised values; the parameter list keeps the real one. Formats that
// name parameters (LV2, and VST3 through a hash) see "p" followed by the id.
//
// Threads: setValue runs on whatever thread the host automates from and applies the change there
// through the parameter list; the getters never block. The processor owns these objects; they
// point into the parameter list, which outlives them.

#include "shell/NXHostKind.h"
#include <juce_audio_processors/juce_audio_processors.h>

class NXParam;
class NXParameterList;

class NXHostParameter : public juce::AudioProcessorParameterWithID
{
public:
    NXHostParameter(NXParameterList& list, NXParam& param, const NXHostKind& hostKind);

    float getValue() const override;
    /** Applies a host value unless it is the echo of a change that the processor is reporting. */
    void setValue(float newValue) override;
    /** Applies a normalised value the plug-in itself sets on the host road (not an echo). */
    void applyValue(float newValue);
    float getDefaultValue() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    /** The text of the value in force, whichever road set it. */
    juce::String getCurrentValueAsText() const override;
    float getValueForText(const juce::String& text) const override;

private:
    NXParameterList& list;
    NXParam& param;
    const NXHostKind& hostKind;
    const int id;
};
