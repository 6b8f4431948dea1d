#pragma once
// The processor's interface to the pages, the parameter list and the engine.

#include <juce_core/juce_core.h>

class NXMidiKeyboardState;

class NXPluginExtAPI
{
public:
    virtual ~NXPluginExtAPI() = default;

    /** An editor control moved (message thread). */
    virtual void setParameterFromGUI(int id, float value) = 0;
    /** Audio-thread code changes a parameter and wants host and editor to see it. */
    virtual void setParameterFromAudio(int id, float value) = 0;
    virtual NXMidiKeyboardState& getKeyboardState() = 0;
    virtual bool setInstDir(const juce::String& folder) = 0;
    /** Writes the state to the file; false (the old file kept) when it could not be written. */
    virtual bool saveStateToFile(const juce::String& path) = 0;
    virtual bool loadStateFromFile(const juce::String& path) = 0;
    virtual void suspendAudioIO(bool shouldSuspend) = 0;
    virtual bool isAudioIOSuspended() const { return false; }
    virtual bool isHostNonRealtime() = 0;
    virtual void updateBpm(double tempo, int denominator) = 0;

    /** Whether the host loaded the VST3 build: its editor controls report values only inside a
        change gesture they open and close themselves. */
    virtual bool isVst3Host() const { return false; }
    /** Message thread: opens and closes the host's change gesture of a parameter. */
    virtual void beginParameterGesture(int /*id*/) {}
    virtual void endParameterGesture(int /*id*/) {}
};
