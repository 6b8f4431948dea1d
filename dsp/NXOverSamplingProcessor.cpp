/*
 * Runs the inner processor at factor times the host's rate. Blocks of any length are cut into
 * frames of at most frameSize, and each frame is upsampled, processed in place by the inner
 * processor and brought back down into the caller's buffer.
 */
#include "dsp/NXOverSamplingProcessor.h"
#include <cmath>

NXOverSamplingProcessor::NXOverSamplingProcessor(AmpProcessor* innerProcessor) : inner(innerProcessor)
{
    addSubProcessor(inner);
    // The oversampler is sized for frameSize samples, so a longer frame must not reach
    // processFrame.
    oversampler.initProcessing(static_cast<size_t>(frameSize));
    inner->setSampleRate(factor * 44100.0f);
}

void NXOverSamplingProcessor::process(int numSamples, float* channel) noexcept
{
    // With a frameSize of 64, 150 samples run as 64, 64 and 22.
    for (int start = 0; start < numSamples; start += frameSize)
    {
        float* frame = channel + start;
        processFrame(std::min(frameSize, numSamples - start), &frame, 1);
    }
}

void NXOverSamplingProcessor::process(int numSamples, float* const* channels) noexcept
{
    for (int start = 0; start < numSamples; start += frameSize)
    {
        float* frame[2] = { channels[0] + start, channels[1] + start };
        processFrame(std::min(frameSize, numSamples - start), frame, 2);
    }
}

void NXOverSamplingProcessor::processFrame(int numSamples, float* const* channels, int numChannels) noexcept
{
    juce::dsp::AudioBlock<float> block(channels, static_cast<size_t>(numChannels), static_cast<size_t>(numSamples));
    auto up = oversampler.processSamplesUp(block);
    const int upSamples = static_cast<int>(up.getNumSamples());
    // The upsampled frame is longer than the original, so it is cut again to keep the inner
    // processor's calls within frameSize.
    for (int start = 0; start < upSamples; start += frameSize)
    {
        const int n = std::min(frameSize, upSamples - start);
        float* chunk[2] = { up.getChannelPointer(0) + start, up.getChannelPointer(1) + start };
        if (numChannels == 2)
            inner->process(n, chunk);
        else
            inner->process(n, chunk[0]);
    }
    oversampler.processSamplesDown(block);
}

void NXOverSamplingProcessor::setSampleRate(float rate) noexcept
{
    if (std::abs(rate - sampleRate) > 1.1920929e-7f)
    {
        sampleRate = rate;
        inner->setSampleRate(factor * rate);
    }
    // Filter states are cleared even when the rate has not changed.
    reset();
}

void NXOverSamplingProcessor::reset() noexcept
{
    oversampler.reset();
    inner->reset();
}
