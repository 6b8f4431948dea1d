#pragma once
// Runs one inner processor (a clipper or a small chain) at four times the host rate so that the
// harmonics it creates alias less: JUCE's oversampler (two half-band polyphase IIR stages, maximum
// quality) upsamples the block, the inner processor works on the raised-rate samples in chunks of
// at most 512, and the result is downsampled back into the caller's buffers. Sized once at
// construction for frames of 512 samples; longer blocks are taken in frames of 512.

#include "dsp/framework/AmpProcessor.h"
#include <juce_dsp/juce_dsp.h>

class NXOverSamplingProcessor : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;
    static constexpr int factor = 4;

    /** The inner processor stays owned by the model; it starts at 4 · 44100 Hz. */
    explicit NXOverSamplingProcessor(AmpProcessor* inner);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** A changed rate reaches the inner processor as four times the rate; the chain is reset either way. */
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

private:
    void processFrame(int numSamples, float* const* channels, int numChannels) noexcept;

    AmpProcessor* inner;
    juce::dsp::Oversampling<float> oversampler { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                 true };
};
