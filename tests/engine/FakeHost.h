#pragma once
// A processor stand-in for engine tests: it answers whether the host renders offline and does
// nothing else.

#include "base/NXMidiKeyboardState.h"
#include "base/NXPluginExtAPI.h"

namespace zorvtest
{
class FakeHost : public NXPluginExtAPI
{
public:
    explicit FakeHost(bool rendersOffline) : offline(rendersOffline) {}
    void setParameterFromGUI(int, float) override {}
    void setParameterFromAudio(int, float) override {}
    NXMidiKeyboardState& getKeyboardState() override { return keyboard; }
    bool setInstDir(const juce::String&) override { return false; }
    bool saveStateToFile(const juce::String&) override { return false; }
    bool loadStateFromFile(const juce::String&) override { return false; }
    void suspendAudioIO(bool) override {}
    bool isHostNonRealtime() override { return offline; }
    void updateBpm(double, int) override {}

    bool offline;
    NXMidiKeyboardState keyboard;
};
} // namespace zorvtest
