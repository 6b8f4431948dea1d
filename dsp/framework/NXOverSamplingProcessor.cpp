#include "dsp/framework/NXOverSamplingProcessor.h"
#include <cmath>

NXOverSamplingProcessor::NXOverSamplingProcessor(AmpProcessor* innerProcessor) : inner(innerProcessor)
{
    addSubProcessor(inner);
    for (int c = 0; c < 2; ++c)
    {
        twice[c].resize(2 * frameSize);
        fourTimes[c].resize(factor * frameSize);
    }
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
    float* half[2] = { twice[0].data(), twice[1].data() };
    float* full[2] = { fourTimes[0].data(), fourTimes[1].data() };
    first.up(channels, half, numChannels, numSamples);
    second.up(half, full, numChannels, 2 * numSamples);
    forEachFrame(factor * numSamples, frameSize, full, numChannels,
                 [this, numChannels](int n, float** chunk)
                 {
                     if (numChannels == 2)
                         inner->process(n, chunk);
                     else
                         inner->process(n, chunk[0]);
                 });
    second.down(full, half, numChannels, 2 * numSamples);
    first.down(half, channels, numChannels, numSamples);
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
    first.reset();
    second.reset();
    inner->reset();
}
