#pragma once
// A convolution with an embedded impulse response, run in place on blocks of any length: the
// block is handed to the convolution in chunks of at most the prepared block size.

#include "dsp/AmpProcessor.h"
#include <juce_dsp/juce_dsp.h>

class ConvolutionProcessor : public AmpProcessor
{
public:
    ConvolutionProcessor(const void* data, int sizeInBytes);

    /** Prepares the convolution for spec with data (stereo, untrimmed, full length, normalised)
        in place on return; the block size becomes the spec's maximum. */
    void prepare(const juce::dsp::ProcessSpec& spec, const void* data, int sizeInBytes);
    /** Loads another response; the convolution hands it over to the audio thread itself. */
    void load(const void* data, int sizeInBytes);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void reset() noexcept override;

    juce::dsp::Convolution convolution;
    const void* impulseResponse;
    int impulseResponseSize;
    int blockSize = 512;

private:
    void processChunks(int numSamples, float* const* channels, int numChannels) noexcept;
};

/** Runs a convolution in place on 1 or 2 channels, in chunks of at most blockSize samples. */
void convolveInChunks(juce::dsp::Convolution& convolution, int blockSize, int numSamples, float* const* channels,
                      int numChannels) noexcept;
