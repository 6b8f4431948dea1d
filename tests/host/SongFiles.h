#pragma once
// Small standard MIDI files written by the tests themselves, so every fixture is visible inline.

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorvtest
{
/** Writes a one-track MIDI file; the events' time stamps are in ticks. */
void writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track, int ticksPerQuarter = 480);

/** A tempo change at a tick, as a MIDI file carries it. */
juce::MidiMessage tempoAt(double tick, double bpm);

/** A channel-1 message at a tick. */
juce::MidiMessage at(double tick, juce::MidiMessage message);
} // namespace zorvtest
