/*
 * Renders an output channel in two passes: preprocess fills the channel's own buffers and decides
 * whether it is mixing, then process adds those buffers to the output, so preprocess must come
 * first in each frame. setOn starts one fade and stops the other, and the fade-out's position
 * tells preprocess whether a channel that is off still has a tail to render.
 */
#include "dsp/framework/MixableChannel.h"

// The pointers are taken from the vectors once, so left and right must not be resized afterwards.
MixableChannel::MixableChannel()
    : left(static_cast<size_t>(bufferSize)),
      right(static_cast<size_t>(bufferSize)), bufferPointers { left.data(), right.data() }
{
}

void MixableChannel::setOn(bool b) noexcept
{
    // Repeating the current state must not restart a fade that is running or already over.
    if (on.load() == b)
        return;
    on.exchange(b);
    NXFade& starting = b ? static_cast<NXFade&>(fadeIn) : fadeOut;
    NXFade& stopping = b ? static_cast<NXFade&>(fadeOut) : fadeIn;
    starting.start();
    stopping.stop();
}

void MixableChannel::preprocess(int numSamples, const float* const* in) noexcept
{
    mixing = true;
    const bool channelOn = on.load();
    // A channel switched off is still processed until its fade-out ends; only then are the buffers
    // left unfilled and unmixed.
    if (!channelOn && !fadeOut.isRunning())
    {
        mixing = false;
        return;
    }
    applyGain(numSamples, in, buffers());
    doProcess(numSamples, buffers());
    if (channelOn)
        fadeInPart(numSamples);
    else
    {
        juce::dsp::AudioBlock<float> block(buffers(), 2, static_cast<size_t>(numSamples));
        fadeOut.processStereo(block, numSamples);
    }
}

void MixableChannel::fadeInPart(int numSamples) noexcept
{
    if (!fadeIn.isRunning())
        return;
    const int p = fadeIn.position;
    // With a length of 4410 and frames of 512, the ninth frame starts at 4096, so 314 samples are
    // scaled, the other 198 keep full level and the fade goes idle.
    const int m = std::min(numSamples, fadeIn.length - p);
    for (float* b : bufferPointers)
        juce::FloatVectorOperations::multiply(b, fadeIn.rising.data() + p, m);
    fadeIn.position = p + m >= fadeIn.length ? -1 : p + m;
}

void MixableChannel::process(int numSamples, float* channel) noexcept
{
    if (mixing)
        juce::FloatVectorOperations::add(channel, left.data(), numSamples);
}

void MixableChannel::process(int numSamples, float* const* channels) noexcept
{
    if (!mixing)
        return;
    juce::FloatVectorOperations::add(channels[0], left.data(), numSamples);
    juce::FloatVectorOperations::add(channels[1], right.data(), numSamples);
}

// Unlike the base version, this does not visit the sub-processor list, so a derived channel that
// has sub-processors must pass the rate on itself.
void MixableChannel::setSampleRate(float rate) noexcept
{
    fadeOut.setSampleRate(rate);
    fadeIn.setSampleRate(rate);
    setRampSampleRate(rate);
    sampleRate = rate;
}

void MixableChannel::reset() noexcept
{
    fadeOut.stop();
}
