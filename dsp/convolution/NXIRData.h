#pragma once
// One impulse response of the reverb with its reshaped variant: `area` zero samples in front of
// the response (so a pre-delay is a view that starts earlier), a room-size envelope and two
// shelving filters applied to the response itself. Reshaping runs on the effects worker only.
//
//   base:      [ 0 0 0 ... 0 | response as read        ]
//   processed: [ 0 0 0 ... 0 | room-sized, shelved     ]
//                     ^ area − preDelay: where the loaded view starts
//
// An embedded response is decoded when it is first needed (a reverb that is never prepared, as in
// a host's plug-in scan, decodes nothing), once per process, and its base shared, read only, by
// every instance that holds it (freed with the last one); the processed variant exists from the
// first reshape on, and its owner may free it once an engine has taken it.

#include "dsp/filters/BiquadFilter.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

class NXIRData
{
public:
    /** Embedded WAV data, decoded at the first decodeEmbedded() once per process for all who hold
        it (mono fills both channels); unreadable data leaves no audio. */
    NXIRData(const char* data, int sizeInBytes, int area);
    /** A response without data (a user file that could not be read). */
    explicit NXIRData(int area);

    /** Decodes embedded data not decoded yet; before that the response has no audio. Not on the
        audio thread. */
    void decodeEmbedded();

    void init(juce::AudioFormatReader* reader);
    bool hasAudio() const noexcept { return base.getNumSamples() > area; }

    /** Room size (100 unchanged), then the shelves that are on, from the base (decoded first when
        embedded) into the processed variant. */
    void reshape(int roomSize, BiquadFilter* lowShelf, bool lowShelfOn, BiquadFilter* highShelf, bool highShelfOn);
    /** A two-channel view of the processed variant from sample max(start, 0) to the end. */
    void getProcessedAudioBuffer(juce::AudioBuffer<float>& view, int start);

    juce::AudioBuffer<float> base, processed;
    juce::String name;
    float sampleRate = 44100.0f;
    int area;
    int preDelay = 0;
    int roomSize = 100;
    bool lowShelfOn = false, highShelfOn = false;

private:
    struct Decoded
    {
        juce::AudioBuffer<float> base;
        float sampleRate = 44100.0f;
    };
    static std::shared_ptr<const Decoded> decode(const char* data, int sizeInBytes, int area);

    const char* embedded = nullptr; // embedded WAV data still to decode
    int embeddedBytes = 0;
    std::shared_ptr<const Decoded> shared; // what base refers to, for an embedded response
    void applyRoomSizing();
    void applyShelf(BiquadFilter& shelf);
};
