/*
 * Checks the timing a render depends on: ticks become seconds through a tempo map, and a sample
 * count becomes a musical position for the plug-in. Songs are built in memory as one track and
 * passed through songFrom, except in the test of unreadable files, which calls load on real paths.
 * The play head is tested without a song, on a TempoMap filled by hand.
 */
#include "tools/zorv-render/MidiSong.h"
#include "SongFiles.h"
#include "tools/zorv-render/RenderPlayHead.h"
#include <gtest/gtest.h>

namespace
{
using zorvtest::at;
using zorvtest::tempoAt;

juce::MidiMessage noteOn(int note)
{
    return juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100));
}

// At 480 ticks a quarter, a stretch of n ticks lasts n / 480 * 60 / bpm seconds. An empty
// tempoOverride leaves the track's own tempos in force.
struct TempoCase
{
    const char* name;
    std::vector<juce::MidiMessage> tempos;
    std::optional<double> tempoOverride;
    double noteTick;
    double expectedSeconds;
};

TEST(MidiSongTest, TimesEventsThroughTheTempoMap)
{
    // In the tempo change row 960 ticks at 120 take 1 s and the other 480 at 60 take 1 s more. In
    // the last row, playing at 120 up to tick 480 would give 1.5 s instead of 2.0.
    const std::vector<TempoCase> cases {
        { "no tempo plays at 120", {}, std::nullopt, 480.0, 0.5 },
        { "one tempo", { tempoAt(0, 60) }, std::nullopt, 480.0, 1.0 },
        { "tempo change", { tempoAt(0, 120), tempoAt(960, 60) }, std::nullopt, 1440.0, 2.0 },
        { "override replaces the map", { tempoAt(0, 120), tempoAt(960, 60) }, 240.0, 1440.0, 0.75 },
        { "a late first tempo holds from the start", { tempoAt(480, 60) }, std::nullopt, 960.0, 2.0 },
    };
    for (const auto& row : cases)
    {
        juce::MidiMessageSequence track;
        for (const auto& tempo : row.tempos)
            track.addEvent(tempo);
        track.addEvent(at(row.noteTick, noteOn(60)));
        const auto song = zorvtest::songFrom(track, row.tempoOverride);
        // Fatal, because the next check reads event 0.
        ASSERT_EQ(song.getEvents().getNumEvents(), 1) << row.name << ": meta events are not sent";
        EXPECT_NEAR(song.getEvents().getEventTime(0), row.expectedSeconds, 1e-9) << row.name;
        EXPECT_NEAR(song.getLastEventSeconds(), row.expectedSeconds, 1e-9) << row.name;
    }
}

TEST(MidiSongTest, ReadsTheTimeSignatureOrDefaultsToFourFour)
{
    juce::MidiMessageSequence plain;
    plain.addEvent(at(0, noteOn(60)));
    EXPECT_EQ(zorvtest::songFrom(plain).getTimeSignature(), (juce::AudioPlayHead::TimeSignature { 4, 4 }));

    auto withSignature = plain;
    withSignature.addEvent(at(0, juce::MidiMessage::timeSignatureMetaEvent(3, 8)));
    EXPECT_EQ(zorvtest::songFrom(withSignature).getTimeSignature(), (juce::AudioPlayHead::TimeSignature { 3, 8 }));
}

TEST(MidiSongTest, RefusesWhatIsNotAReadableMidiFile)
{
    juce::TemporaryFile garbage(".mid");
    const juce::File missing = garbage.getFile().getSiblingFile("no-such-song.mid");
    // It begins with the right chunk name, so a check of the first four bytes alone would accept
    // it.
    garbage.getFile().replaceWithText("MThd but not really a MIDI file");
    for (const auto& bad : { missing, garbage.getFile() })
    {
        MidiSong song;
        const auto result = song.load(bad);
        ASSERT_TRUE(result.failed()) << bad.getFullPathName();
        EXPECT_TRUE(result.getErrorMessage().startsWith("cannot read MIDI file " + bad.getFullPathName()));
    }
}

TEST(RenderPlayHeadTest, ReportsAPlayingPositionThroughTempoChanges)
{
    TempoMap tempoMap(120.0);
    tempoMap.addChange(4.0, 60.0); // four quarters at 120 take 2 s, then one quarter a second
    RenderPlayHead playHead(tempoMap, { 3, 4 }, 48000.0);
    playHead.setTimeInSamples(3 * 48000);

    const auto position = playHead.getPosition();
    ASSERT_TRUE(position.hasValue());
    EXPECT_TRUE(position->getIsPlaying());
    EXPECT_EQ(*position->getBpm(), 60.0);
    EXPECT_EQ(*position->getTimeInSamples(), 3 * 48000);
    EXPECT_DOUBLE_EQ(*position->getTimeInSeconds(), 3.0);
    // One second past the change adds one quarter to the four before it. Bars of three quarters
    // start at 0, 3 and 6, so quarter 5 lies in the bar from 3.
    EXPECT_DOUBLE_EQ(*position->getPpqPosition(), 5.0);
    EXPECT_DOUBLE_EQ(*position->getPpqPositionOfLastBarStart(), 3.0);
    EXPECT_EQ(*position->getTimeSignature(), (juce::AudioPlayHead::TimeSignature { 3, 4 }));
}
} // namespace
