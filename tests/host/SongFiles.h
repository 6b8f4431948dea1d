#pragma once
// Small standard MIDI files written by the tests themselves, so every fixture is visible inline.

#include "tools/zorv-render/MidiSong.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace zorvtest
{
/** The song a host plays from a one-track file of these events (time stamps in ticks, 480 a
    quarter note); a given tempo replaces the file's. */
MidiSong songFrom(const juce::MidiMessageSequence& track, std::optional<double> tempoOverride = std::nullopt);

/** A tempo change at a tick, as a MIDI file carries it. */
juce::MidiMessage tempoAt(double tick, double bpm);

/** A channel-1 message at a tick. */
juce::MidiMessage at(double tick, juce::MidiMessage message);
} // namespace zorvtest
