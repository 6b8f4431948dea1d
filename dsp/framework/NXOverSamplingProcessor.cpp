#include "dsp/framework/NXOverSamplingProcessor.h"
#include <cmath>

NXOverSamplingProcessor::NXOverSamplingProcessor(AmpProcessor* innerProcessor) : inner(innerProcessor)
{
    addSubProcessor(inner);
    oversampler.initProcessing(static_cast<size_t>(frameSize));
    inner->setSampleRate(factor * 44100.0f);
}

void NXOverSamplingProcessor::process(int numSamples, float* channel) noexcept
{
    forEachFrame(numSamples, frameSize, &channel, 1, [this](int n, float** frame) { processFrame(n, frame, 1); });
}

void NXOverSamplingProcessor::process(int numSamples, float* const* channels) noexcept
{
    forEachFrame(numSamples, frameSize, channels, 2, [this](int n, float** frame) { processFrame(n, frame, 2); });
}

void NXOverSamplingProcessor::processFrame(int numSamples, float* const* channels, int numChannels) noexcept
{
    juce::dsp::AudioBlock<float> block(channels, static_cast<size_t>(numChannels), static_cast<size_t>(numSamples));
    auto up = oversampler.processSamplesUp(block);
    const int upSamples = static_cast<int>(up.getNumSamples());
    float* upChannels[2] = { up.getChannelPointer(0), up.getChannelPointer(1) };
    forEachFrame(upSamples, frameSize, upChannels, numChannels,
                 [this, numChannels](int n, float** chunk)
                 {
                     if (numChannels == 2)
                         inner->process(n, chunk);
                     else
                         inner->process(n, chunk[0]);
                 });
    oversampler.processSamplesDown(block);
}

void NXOverSamplingProcessor::setSampleRate(float rate) noexcept
{
    if (std::abs(rate - sampleRate) > 1.1920929e-7f)
    {
        sampleRate = rate;
        inner->setSampleRate(factor * rate);
    }
    reset();
}

void NXOverSamplingProcessor::reset() noexcept
{
    oversampler.reset();
    inner->reset();
}
