#pragma once
// The effects rack. (Passes the signal through until the effects exist.) It also keeps the
// filters and the delay line of the Stereo sound mode, which the configurator runs on the
// instrument's sum before the amp; they follow the rate here.

#include "dsp/BiquadFilter.h"
#include "dsp/CircularBuffer.h"
#include "dsp/EQBandFilters.h"

#include <atomic>

class NXInstrument;
class NXParameterList;

class NXFxModuleV1
{
public:
    NXFxModuleV1(NXInstrument* instrument, NXParameterList* params);

    /** Re-initialises the effects for the instrument's current sample rate. */
    void reInit(bool full);
    /** Re-times the tempo-synced delay. */
    void updateBPM(double tempo, int denominator);
    void process(float** channels, int numChannels, int numFrames) noexcept {}

    float getSampleRate() const noexcept { return sampleRate; }

    /** The doubling delay of the right channel, in milliseconds; the effects stage takes the new
        length at its next block (doublingChanged). */
    void setDoublingDelay(float milliseconds) noexcept;

    // Written by parameter changes on any thread, read by the audio thread.
    std::atomic<float> doublingSeconds { 0.015f };
    std::atomic<int> doublingFrames { 1 };
    std::atomic<bool> doublingChanged { false };

    /** The Stereo sound mode's side signal: high-passed at 300 Hz, lifted 6 dB above 4 kHz,
        delayed by 2 ms. Touched by the audio thread only, after set-up. */
    HighPassFilter stereoHighPass;
    BiquadFilter stereoShelf;
    CircularBufferMono stereoDelay;

private:
    void updateDoublingFrames() noexcept;
    void prepareStereoMode();

    const NXInstrument* instrument;
    float sampleRate = 44100.0f;
};
