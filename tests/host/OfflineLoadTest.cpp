// A host that renders offline (a DAW's export or freeze, a batch host) starts the moment the plug-in
// exists or its state was restored, while the sample set is still loading: the render must hold the
// notes from the first block, in every format and at any block size.

#include "Builds.h"
#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

namespace
{
using zorvtest::Build;

constexpr double rate = 44100.0;
// The chord starts at the first frame; its attack lies well inside the first 50 ms.
constexpr int attackFrames = 2205;

/** An E minor chord on all six strings from the first frame, held for a quarter note at 120 bpm. */
MidiSong chord()
{
    juce::MidiMessageSequence track;
    track.addEvent(zorvtest::tempoAt(0, 120));
    for (const int note : { 40, 47, 52, 55, 59, 64 })
    {
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(480, juce::MidiMessage::noteOff(1, note)));
    }
    return zorvtest::songFrom(track);
}

float attackPeak(OfflineHost& host)
{
    RenderResult result;
    EXPECT_TRUE(host.render(chord(), 0.1, result).wasOk());
    return result.audio.getMagnitude(0, attackFrames);
}

/** The state a plug-in saves when its default preset names the given set (no load awaited). */
juce::File stateNaming(const juce::String& setName, const Build& build)
{
    auto presets = zorvtest::productFolder().getChildFile("Presets");
    presets.createDirectory();
    auto preset = presets.getChildFile("Default.zorvstate");
    preset.replaceWithText("<QEF_STATE Name=\"Default\"><DBName Value=\"" + setName + "\"/></QEF_STATE>");
    OfflineHost host(rate, 256);
    EXPECT_TRUE(host.load(juce::File(build.path)).wasOk());
    auto state = zorvtest::makerFolder().getChildFile("state-" + setName + "-" + build.format);
    EXPECT_TRUE(host.saveStateFile(state).wasOk());
    preset.deleteFile();
    return state;
}

class OfflineLoadTest : public ::testing::TestWithParam<Build>
{
protected:
    void SetUp() override
    {
        zorvtest::removeSettings();
        zorvtest::writeSettings("info", {});
        zorvtest::installLibraryFolder(zorvtest::hostLibraryOf(std::vector<std::string> { "ZORVNk", "ZORVBt" }));
    }
    void TearDown() override { zorvtest::removeSettings(); }
};
} // namespace

TEST_P(OfflineLoadTest, ARenderRightAfterCreationHasTheNotesFromTheFirstBlock)
{
    for (const int block : { 17, 64, 256 })
    {
        OfflineHost host(rate, block);
        host.setSettleSeconds(0.0);
        ASSERT_TRUE(host.load(juce::File(GetParam().path)).wasOk());
        EXPECT_GT(attackPeak(host), 0.01f) << "block of " << block;
    }
}

TEST_P(OfflineLoadTest, ARenderRightAfterAStateRestoreHasTheNotes)
{
    // The plug-in starts on ZORVNk; the restored state names ZORVBt, which loads anew.
    const auto state = stateNaming("ZORVBt", GetParam());
    OfflineHost host(rate, 64);
    host.setSettleSeconds(0.0);
    ASSERT_TRUE(host.load(juce::File(GetParam().path)).wasOk());
    ASSERT_TRUE(host.loadStateFile(state).wasOk());
    EXPECT_GT(attackPeak(host), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Formats, OfflineLoadTest, ::testing::ValuesIn(zorvtest::builds),
                         [](const auto& info) { return std::string(info.param.format); });
