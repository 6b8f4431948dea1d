#pragma once
// The effects rack. (Passes the signal through until the effects exist.)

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

private:
    const NXInstrument* instrument;
    float sampleRate = 44100.0f;
};
