#pragma once
// The saturated low-frequency side path of the Lead 800 and the Metal Treble: the dry input,
// delayed by 0.5 ms (about the latency of the main path's oversampler), through a hard-driven
// RovanModel at four times the rate (through its antiderivative), brought back down by a fixed output gain. The owner
// filters the result and adds it to its main path.
//
//   x -> delay 0.5 ms -> input gain -> [drive, shaper] at 4x -> output gain -> y
//
// Threads: audio thread for process/setSampleRate/reset; knob links reach the clipper wrap where
// the owner's knob changes are applied. Nothing here allocates while processing: the delay lines
// are sized by setSampleRate.

#include "dsp/framework/CircularBuffer.h"
#include "dsp/framework/NXOverSamplingProcessor.h"
#include "dsp/shapers/Clippers.h"

class BassBoostCore : public AmpProcessor
{
public:
    static constexpr float delaySeconds = 0.0005f;

    /** outputGainDb is the clipper's output level; the other two arguments are not used. */
    explicit BassBoostCore(float outputGainDb, float unused1 = 0.0f, float unused2 = 0.0f);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** Re-sizes both delay lines for the rate and passes 4x the rate to the shaper once per change;
        the oversampler is reset every time. The core's own rate field is left as it was. */
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    /** The wrap through which knobs reach the clipper's gains and drive. */
    NXAmpCompressorWrap& getClipper() noexcept { return clipper; }
    RovanModel& getModel() noexcept { return model; }
    int getDelayLength() const noexcept { return monoDelay.getLength(); }

private:
    CircularBufferStereo stereoDelay { 44100.0f, delaySeconds };
    CircularBufferMono monoDelay { 44100.0f, delaySeconds };
    NXAmpCompressorWrap clipper;
    RovanModel& model;
    NXOverSamplingProcessor oversampling;
};
