// A Guitar Pro file heard through the built plug-in: a state names the tab, the tab-play key starts
// it, and its first notes must come out at the frames the host's tempo implies, at the pitches of the
// tab's frets.

#include "GpTestData.h"
#include "HostLibrary.h"
#include "HostStates.h"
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

    juce::XmlElement state("QEF_STATE");
    state.createNewChildElement("Tab-Path")->setAttribute("Value", tab.getFullPathName());
    ASSERT_TRUE(zorvtest::loadOwnState(host, state).wasOk());

    // The song's own tempo is 120: at 90 the notes follow the host.
    constexpr double bpm = 90.0;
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
    ASSERT_GE(notes.size(), 4u);
    double largest = 0.0;
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(notes[static_cast<size_t>(k)].first, 41 + k) << "note " << k;
        EXPECT_NEAR(notes[static_cast<size_t>(k)].second, k * 60.0 / bpm, blockSize / rate) << "note " << k;
        largest = std::max(largest, std::abs(notes[static_cast<size_t>(k)].second - k * 60.0 / bpm));
    }
    EXPECT_GT(result.audio.getMagnitude(0, 0, result.audio.getNumSamples()), 0.01f) << "the notes are heard";
    RecordProperty("largestNoteDeviationMs", juce::String(largest * 1000.0, 3).toStdString());
    zorvtest::removeSettings();
}
