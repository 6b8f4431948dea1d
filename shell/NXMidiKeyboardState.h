#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

/** The framework's keyboard state, which the editor's keyboard draws and writes into. */
class NXMidiKeyboardState : public juce::MidiKeyboardState
{
public:
    virtual ~NXMidiKeyboardState() = default;
};
