#pragma once
// Which format wrapper created the processor and what that host needs: the rules for reporting
// parameter changes differ by it. Detected once when the processor is built; replaceable, so
// that the rules of every format can be exercised whichever wrapper runs.

#include <juce_audio_processors/juce_audio_processors.h>

struct NXHostKind
{
    juce::AudioProcessor::WrapperType format = juce::AudioProcessor::wrapperType_Undefined;
    /** VST3 hosts that mishandle a change gesture around a value set from the audio thread. */
    bool takesNoGestureFromAudio = false;

    bool isVst3() const noexcept { return format == juce::AudioProcessor::wrapperType_VST3; }
    bool isAax() const noexcept { return format == juce::AudioProcessor::wrapperType_AAX; }
    bool isLv2() const noexcept { return format == juce::AudioProcessor::wrapperType_LV2; }

    /** The kind of the running host, for a processor created by the given wrapper. */
    static NXHostKind detect(juce::AudioProcessor::WrapperType format);
};
