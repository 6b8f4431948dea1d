/*
 * Turns a test's track into a song by way of a real MIDI file, so its ticks and tempo pass through
 * MidiSong's loader; the temporary file goes once songFrom returns.
 */
#include "SongFiles.h"
#include <gtest/gtest.h>

namespace
{
void writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(track);
    // FileOutputStream appends to an existing file, so an old one must go first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    midi.writeTo(stream);
}
} // namespace

namespace zorvtest
{
MidiSong songFrom(const juce::MidiMessageSequence& track, std::optional<double> tempoOverride)
{
    juce::TemporaryFile file(".mid");
    writeMidiFile(file.getFile(), track);
    MidiSong song;
    const auto loaded = song.load(file.getFile(), tempoOverride);
    EXPECT_TRUE(loaded.wasOk()) << loaded.getErrorMessage();
    return song;
}

juce::MidiMessage tempoAt(double tick, double bpm)
{
    // A MIDI tempo is in microseconds a quarter note: 90 bpm becomes 666667.
    return at(tick, juce::MidiMessage::tempoMetaEvent(juce::roundToInt(60'000'000.0 / bpm)));
}

juce::MidiMessage at(double tick, juce::MidiMessage message)
{
    message.setTimeStamp(tick);
    return message;
}
} // namespace zorvtest
