#pragma once
// The effects rack. (Passes the signal through until the effects exist.)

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

private:
    void updateDoublingFrames() noexcept;

    const NXInstrument* instrument;
    float sampleRate = 44100.0f;
};
