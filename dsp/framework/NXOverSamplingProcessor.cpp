/*
 * Wraps an inner processor in a chain of 2x half-band stages: each frame climbs through the
 * scratch buffers, is processed in place at the raised rate and comes back down into the caller's
 * own buffers. Mono and stereo calls share one frame path and differ only in the channel count.
 * The rate setter picks the factor, four or eight, and the frame path only reads that choice.
 */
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

NXOverSamplingProcessor::NXOverSamplingProcessor(AmpProcessor* innerProcessor, float minimumRate)
    : NXOverSamplingProcessor(innerProcessor)
{
    // The delegated constructor ran with a minimum of 0, so the rate call below must choose the
    // factor again: with a minimum of 192000, 4 · 44100 = 176400 falls short and the inner
    // processor gets 8 · 44100 = 352800.
    minimumRaisedRate = minimumRate;
    third = std::make_unique<PolyphaseHalfBand>(0.10f, -80.0f, 0.12f, -65.0f);
    for (auto& channel : eightTimes)
        channel.resize(2 * factor * frameSize);
    setSampleRate(44100.0f);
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
    // Without a minimum the factor stays four for non-negative rates, so the null third stage and
    // the empty eightTimes buffers are not touched.
    if (currentFactor == factor)
        processInner(factor * numSamples, full, numChannels);
    else
    {
        float* raised[2] = { eightTimes[0].data(), eightTimes[1].data() };
        third->up(full, raised, numChannels, factor * numSamples);
        processInner(currentFactor * numSamples, raised, numChannels);
        third->down(raised, full, numChannels, factor * numSamples);
    }
    second.down(full, half, numChannels, 2 * numSamples);
    first.down(half, channels, numChannels, numSamples);
}

void NXOverSamplingProcessor::processInner(int numSamples, float* const* channels, int numChannels) noexcept
{
    forEachFrame(numSamples, frameSize, channels, numChannels,
                 [this, numChannels](int n, float** chunk)
                 {
                     if (numChannels == 2)
                         inner->process(n, chunk);
                     else
                         inner->process(n, chunk[0]);
                 });
}

void NXOverSamplingProcessor::setSampleRate(float rate) noexcept
{
    // The factor is compared as well, because a new minimum can change it while the rate stays the
    // same.
    if (std::abs(rate - sampleRate) > 1.1920929e-7f || factorAt(rate) != currentFactor)
    {
        sampleRate = rate;
        currentFactor = factorAt(rate);
        inner->setSampleRate(static_cast<float>(currentFactor) * rate);
    }
    reset();
}

void NXOverSamplingProcessor::reset() noexcept
{
    first.reset();
    second.reset();
    if (third != nullptr)
        third->reset();
    inner->reset();
}
