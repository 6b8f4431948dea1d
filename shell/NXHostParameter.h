#pragma once
// One of the host's parameters: host index i is parameter id i of the parameter list (ids 0 to 324).
// The host reads and writes normalised values; the parameter list keeps the real one. Formats that
// name parameters see "p" followed by the id: LV2 hosts sort parameters by that name, so under LV2
// the id is zero-padded ("p007"); VST3 keeps "p7", from which it derives the ids that saved sessions
// hold. The range is the parameter's own, in real units, for the formats that show real values (LV2).
//
// Threads: setValue runs on whatever thread the host automates from and applies the change there
// through the parameter list; the getters never block. The processor owns these objects; they
// point into the parameter list, which outlives them.

#include "shell/NXHostKind.h"
#include <juce_audio_processors/juce_audio_processors.h>

class NXParam;
class NXParameterList;

class NXHostParameter : public juce::RangedAudioParameter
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
    /** The unit of the real value ("ms", "dB", ...), or empty. */
    juce::String getLabel() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    int getNumSteps() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    /** Tells the host's listeners the value in force without applying anything (under LV2, a report
        on the notify port). */
    void announceValue();

    /** The name a format knows a parameter id by. */
    static juce::String identifierFor(int id, const NXHostKind& hostKind);

private:
    /** A choice's value by name, anything else as the parameter writes it. */
    juce::String textOf(float value) const;

    NXParameterList& list;
    NXParam& param;
    const NXHostKind& hostKind;
    const int id;
    const bool isSwitch;
    const int stepCount; // whole-number parameters: the number of values; else 0
    const juce::NormalisableRange<float> range;
};
