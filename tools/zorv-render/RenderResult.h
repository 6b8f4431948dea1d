#pragma once
// What an offline render produced: the plug-in's audio output and the MIDI it sent out, each
// event stamped with its absolute sample position in the render.

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

struct RenderResult
{
    struct MidiOutEvent
    {
        juce::int64 samplePosition;
        juce::MidiMessage message;
    };

    /** Writes the audio as a 24-bit WAV; an existing file is replaced only once the new one is complete. */
    juce::Result writeWav(const juce::File& file, double sampleRate) const;

    /** The highest magnitude of any channel, in dBFS (-inf for silence). */
    double peakDb() const;

    /** Samples of any channel at or beyond full scale: a WAV file holds them clipped. */
    int clippedSamples() const;

    /** A peak below this is no sound at all: a plug-in that played nothing. */
    static constexpr double inaudibleDb = -120.0;
    /** True when the whole output stays below inaudibleDb (silence included). */
    bool isInaudible() const { return peakDb() < inaudibleDb; }

    /** The peak, and a warning on a line of its own when the output clipped or stays inaudible. */
    juce::String levelReport() const;

    /** Writes one line per MIDI-out event: the sample position, then the bytes in hex. */
    juce::Result writeMidiLog(const juce::File& file) const;

    juce::AudioBuffer<float> audio;
    std::vector<MidiOutEvent> midiOut;
};
