#include "dsp/ConvolutionProcessor.h"

ConvolutionProcessor::ConvolutionProcessor(const void* data, int sizeInBytes)
    : impulseResponse(data), impulseResponseSize(sizeInBytes)
{
}

void ConvolutionProcessor::prepare(const juce::dsp::ProcessSpec& spec, const void* data, int sizeInBytes)
{
    // Loaded before preparing: prepare installs a pending response at once, so the response is in
    // place when this returns (a load on its own is handed over by a background thread later).
    convolution.reset();
    load(data, sizeInBytes);
    convolution.prepare(spec);
    blockSize = static_cast<int>(spec.maximumBlockSize);
}

void ConvolutionProcessor::load(const void* data, int sizeInBytes)
{
    impulseResponse = data;
    impulseResponseSize = sizeInBytes;
    convolution.loadImpulseResponse(data, static_cast<size_t>(sizeInBytes), juce::dsp::Convolution::Stereo::yes,
                                    juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
}

void ConvolutionProcessor::process(int numSamples, float* channel) noexcept
{
    processChunks(numSamples, &channel, 1);
}

void ConvolutionProcessor::process(int numSamples, float* const* channels) noexcept
{
    processChunks(numSamples, channels, 2);
}

void ConvolutionProcessor::reset() noexcept
{
    convolution.reset();
}

void ConvolutionProcessor::processChunks(int numSamples, float* const* channels, int numChannels) noexcept
{
    convolveInChunks(convolution, blockSize, numSamples, channels, numChannels);
}

void convolveInChunks(juce::dsp::Convolution& convolution, int blockSize, int numSamples, float* const* channels,
                      int numChannels) noexcept
{
    forEachFrame(numSamples, blockSize, channels, numChannels, [&](int n, float** chunk) {
        juce::dsp::AudioBlock<float> block(chunk, static_cast<size_t>(numChannels), static_cast<size_t>(n));
        juce::dsp::ProcessContextReplacing<float> context(block);
        convolution.process(context);
    });
}
