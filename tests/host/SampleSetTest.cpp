// The built plug-in switches sample sets as a host restores states that name them, and keeps
// working, silent, when the library folder is missing.

#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

namespace
{
void installLibrary(const juce::File& folder)
{
    zorvtest::removeSettings();
    zorvtest::writeSettings("info", {});
    zorvtest::installLibraryFolder(folder);
}

/** The state the plug-in applies when it starts: its default global preset, naming a set. */
void writeDefaultPreset(const juce::String& setName)
{
    auto presets = zorvtest::productFolder().getChildFile("Presets");
    presets.createDirectory();
    presets.getChildFile("Default.zorvstate")
        .replaceWithText("<QEF_STATE Name=\"Default\"><DBName Value=\"" + setName + "\"/></QEF_STATE>");
}

float renderOneNote(OfflineHost& host)
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(100))));
    track.addEvent(zorvtest::at(480, juce::MidiMessage::noteOff(1, 52)));
    RenderResult result;
    EXPECT_TRUE(host.render(zorvtest::songFrom(track), 0.2, result).wasOk());
    return result.audio.getMagnitude(0, result.audio.getNumSamples());
}

std::unique_ptr<OfflineHost> loadVst3()
{
    auto host = std::make_unique<OfflineHost>(48000.0, 256);
    host->setSettleSeconds(3.0);
    EXPECT_TRUE(host->load(juce::File(ZORV_VST3_PATH)).wasOk());
    return host;
}
} // namespace

TEST(SampleSetTest, AStateNamingEachSetLoadsItAndANoteSounds)
{
    for (const auto* set : { "ZORVBt", "ZORVBg", "ZORVNk" })
    {
        // A library holding only this set: only a switch to it can sound.
        installLibrary(zorvtest::hostLibraryOf(set));
        writeDefaultPreset(set);
        auto host = loadVst3();
        EXPECT_GT(renderOneNote(*host), 0.01f) << set;
    }
    zorvtest::productFolder().getChildFile("Presets/Default.zorvstate").deleteFile();
}

TEST(SampleSetTest, AMissingLibraryFolderLeavesAWorkingSilentInstrument)
{
    installLibrary(zorvtest::makerFolder().getChildFile("no-such-library"));
    auto host = loadVst3();
    // Silent: no note, only the amp heads' filters' alternating ±1e-8 anti-denormal offset
    // (below -140 dBFS) may reach the output.
    constexpr float silence = 1e-7f;
    EXPECT_LT(renderOneNote(*host), silence);
    EXPECT_LT(renderOneNote(*host), silence) << "and keeps rendering";
}
