#pragma once
// A standard MIDI file made ready for playback: every track's channel messages merged into one
// sequence timed in seconds through the file's tempo map (or one fixed tempo), plus the file's
// time signature for the transport.

#include "tools/zorv-render/TempoMap.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

class MidiSong
{
public:
    /** Reads a file; a tempo given here replaces the file's own tempo map. */
    juce::Result load(const juce::File& file, std::optional<double> tempoOverride = std::nullopt);

    /** The messages to send, time stamps in seconds. */
    const juce::MidiMessageSequence& getEvents() const { return events; }

    const TempoMap& getTempoMap() const { return tempoMap; }
    juce::AudioPlayHead::TimeSignature getTimeSignature() const { return timeSignature; }

    /** When the last message is sent, in seconds (0 for a song without messages). */
    double getLastEventSeconds() const;

private:
    void readTempoMap(const juce::MidiFile& midi, std::optional<double> tempoOverride);
    void readTimeSignature(const juce::MidiFile& midi);

    juce::MidiMessageSequence events;
    TempoMap tempoMap;
    juce::AudioPlayHead::TimeSignature timeSignature;
    double ticksPerQuarter = 960.0;
};
