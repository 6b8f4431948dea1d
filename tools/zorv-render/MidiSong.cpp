/*
 * Reads a MIDI file into one sequence of messages timed in seconds, with the tempo map and time
 * signature that go with it. load checks the file first, then builds the tempo map, and only then
 * converts the events, because their times come from that map.
 */
#include "tools/zorv-render/MidiSong.h"

namespace
{
// Songs are a few kilobytes; a far larger file is not a song and is not read into memory.
constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;
} // namespace

// Every failure returns before a member is changed, so a failed load leaves the previous song in
// place.
juce::Result MidiSong::load(const juce::File& file, std::optional<double> tempoOverride)
{
    const auto fail = [&file](const juce::String& why)
    { return juce::Result::fail("cannot read MIDI file " + file.getFullPathName() + ": " + why); };
    if (!file.existsAsFile())
        return fail("no such file");
    if (file.getSize() > maxMidiFileBytes)
        return fail("larger than " + juce::String(maxMidiFileBytes) + " bytes");

    juce::FileInputStream stream(file);
    juce::MidiFile midi;
    if (!stream.openedOk() || !midi.readFrom(stream))
        return fail("not a standard MIDI file");
    // A positive time format is ticks per quarter note; a negative one means SMPTE frames.
    if (midi.getTimeFormat() <= 0)
        return fail("SMPTE time is not supported, only ticks per quarter note");
    if (tempoOverride.has_value() && *tempoOverride <= 0.0)
        return fail("the tempo must be positive");

    // Must be set before readTempoMap, which divides by it.
    ticksPerQuarter = midi.getTimeFormat();
    readTempoMap(midi, tempoOverride);
    readTimeSignature(midi);

    events.clear();
    for (int track = 0; track < midi.getNumTracks(); ++track)
        for (const auto* holder : *midi.getTrack(track))
            if (!holder->message.isMetaEvent())
            {
                // At 960 ticks per quarter and a steady 120 bpm, tick 1920 is quarter 2 and lands
                // at 1.0 s.
                juce::MidiMessage message(holder->message);
                message.setTimeStamp(tempoMap.secondsAtPpq(message.getTimeStamp() / ticksPerQuarter));
                events.addEvent(message);
            }
    events.sort();
    return juce::Result::ok();
}

void MidiSong::readTempoMap(const juce::MidiFile& midi, std::optional<double> tempoOverride)
{
    tempoMap = TempoMap(tempoOverride.value_or(120.0));
    if (tempoOverride.has_value())
        return;

    juce::MidiMessageSequence tempos;
    midi.findAllTempoEvents(tempos);
    bool first = true;
    for (const auto* holder : tempos)
    {
        const double secondsPerQuarter = holder->message.getTempoSecondsPerQuarterNote();
        if (secondsPerQuarter <= 0.0)
            continue;
        // The first tempo holds from the start, even when the file sets it a little late.
        const double ppq = first ? 0.0 : holder->message.getTimeStamp() / ticksPerQuarter;
        // Half a second per quarter gives 60 / 0.5 = 120 bpm.
        tempoMap.addChange(ppq, 60.0 / secondsPerQuarter);
        first = false;
    }
}

void MidiSong::readTimeSignature(const juce::MidiFile& midi)
{
    juce::MidiMessageSequence signatures;
    midi.findAllTimeSigEvents(signatures);
    // Reset first, so a file without a signature does not keep the one from an earlier load.
    timeSignature = {};
    if (signatures.getNumEvents() == 0)
        return;
    int numerator = 4;
    int denominator = 4;
    signatures.getEventPointer(0)->message.getTimeSignatureInfo(numerator, denominator);
    if (numerator > 0 && denominator > 0)
        timeSignature = { numerator, denominator };
}

double MidiSong::getLastEventSeconds() const
{
    return events.getNumEvents() > 0 ? events.getEndTime() : 0.0;
}
