// A Guitar Pro file heard through the built plug-in: a state names the tab, the tab-play key starts
// it, and its first notes must come out at the frames the host's tempo implies, at the pitches of the
// tab's frets.

#include "GpTestData.h"
#include "HostLibrary.h"
#include "SongFiles.h"
#include "TestEnvironment.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
constexpr double ticksPerQuarter = 480.0; // of the song below
/** Key A6: tab play on at velocity 64 and above. */
constexpr int tabPlayKey = 105;

/** The host's state with its Tab-Path row naming a file. */
juce::MemoryBlock stateNamingTab(const juce::MemoryBlock& saved, const juce::String& path)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    if (xml == nullptr)
        return {};
    auto* row = xml->getChildByName("Tab-Path");
    if (row == nullptr)
        row = xml->createNewChildElement("Tab-Path");
    row->setAttribute("Value", path);
    juce::MemoryBlock framed;
    juce::AudioProcessor::copyXmlToBinary(*xml, framed);
    return framed;
}
} // namespace

TEST(TabPlayerHostTest, ATabFromAStatePlaysItsNotesInTimeWithTheHost)
{
    const auto tab = gpTestDataFolder().getChildFile("guitarpro6/repeat-close.gpx");
    ASSERT_TRUE(tab.existsAsFile()) << "the shared Guitar Pro files are missing";
    zorvtest::removeSettings();
    juce::StringPairArray info;
    info.set("midiOut", "true");
    zorvtest::writeSettings("info", info);
    zorvtest::installLibraryFolder(zorvtest::hostLibraryOf("ZORVNk"));

    OfflineHost host(rate, blockSize);
    host.setSettleSeconds(3.0);
    ASSERT_TRUE(host.load(juce::File(ZORV_VST3_PATH)).wasOk());
    RenderResult settled;
    ASSERT_TRUE(host.render(zorvtest::songFrom({}), 0.0, settled).wasOk());

    const auto stateFile = zorvtest::makerFolder().getChildFile("tab-test.state");
    const auto state = stateNamingTab(host.saveState(), tab.getFullPathName());
    ASSERT_FALSE(state.isEmpty());
    ASSERT_TRUE(stateFile.replaceWithData(state.getData(), state.getSize()));
    ASSERT_TRUE(host.loadStateFile(stateFile).wasOk());

    for (double bpm : { 120.0, 90.0 })
    {
        juce::MidiMessageSequence track;
        track.addEvent(zorvtest::tempoAt(0, bpm));
        track.addEvent(zorvtest::at(0, juce::MidiMessage::noteOn(1, tabPlayKey, static_cast<juce::uint8>(100))));
        track.addEvent(zorvtest::at(3.8 * ticksPerQuarter, juce::MidiMessage::noteOff(1, tabPlayKey)));
        RenderResult result;
        ASSERT_TRUE(host.render(zorvtest::songFrom(track), 0.2, result).wasOk());

        // The tab's first measure: quarter notes on string 6 at frets 1, 2, 3, 4 (standard tuning).
        std::vector<std::pair<int, double>> notes;
        for (const auto& event : result.midiOut)
            if (event.message.isNoteOn())
                notes.emplace_back(event.message.getNoteNumber(), event.samplePosition / rate);
        ASSERT_GE(notes.size(), 4u) << bpm;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(notes[static_cast<size_t>(k)].first, 41 + k) << "note " << k << " at " << bpm;
            EXPECT_NEAR(notes[static_cast<size_t>(k)].second, k * 60.0 / bpm, blockSize / rate) << "note " << k;
        }
    }
    zorvtest::removeSettings();
}
