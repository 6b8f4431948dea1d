/*
 * Runs a processing chain that is switched in and out by a crossfade between processed and dry
 * signal. process cuts the block into frames, and each frame first asks processIdle, which handles
 * the cases without a running fade. Only during a fade does processFrame copy the input, so that
 * the chain and the dry path start from the same samples. enabled, crossfade and resetDone carry
 * the state from setEnabled to the frames.
 */
#include "dsp/framework/SwitchableAmpProcessor.h"

SwitchableAmpProcessor::SwitchableAmpProcessor(bool)
    : copyLeft(static_cast<size_t>(frameSize)), copyRight(static_cast<size_t>(frameSize))
{
}

void SwitchableAmpProcessor::process(int numSamples, float* channel) noexcept
{
    forEachFrame(numSamples, frameSize, &channel, 1, [this](int n, float** frame) { processFrame(n, frame[0]); });
}

void SwitchableAmpProcessor::process(int numSamples, float* const* channels) noexcept
{
    forEachFrame(numSamples, frameSize, channels, 2, [this](int n, float** frame) { processFrame(n, frame); });
}

void SwitchableAmpProcessor::setSampleRate(float rate) noexcept
{
    crossfade.setSampleRate(rate);
    AmpProcessor::setSampleRate(rate);
}

void SwitchableAmpProcessor::reset() noexcept
{
    AmpProcessor::reset();
    // A fade cut off here ends on the side that enabled names.
    crossfade.stop();
}

void SwitchableAmpProcessor::setEnabled(bool b) noexcept
{
    if (b == enabled)
        return;
    enabled = b;
    // Turned back during a fade, the new fade starts at the mix the old one had reached (the
    // curves are linear), so that a host toggling the switch fast never makes the sound jump.
    const int reached = crossfade.isRunning() ? crossfade.position : -1;
    // start goes first because it puts the position back to 0. With a length of 4410 and 1000
    // samples done, the new fade then moves to 3410: the returning side still had 3410/4410 of the
    // mix. At 0 nothing of the old fade has been heard, so none is needed.
    crossfade.start();
    if (reached == 0)
        crossfade.stop();
    else if (reached > 0)
        crossfade.position = crossfade.length - reached;
    if (!b)
        resetDone = false;
}

bool SwitchableAmpProcessor::processIdle(int numSamples, float* const* channels, int numChannels) noexcept
{
    if (crossfade.isRunning())
        return false;
    if (enabled)
    {
        if (numChannels == 2)
            processChain(numSamples, channels);
        else
            processChain(numSamples, channels[0]);
    }
    else if (!resetDone)
    {
        resetDone = true;
        reset();
    }
    return true;
}

void SwitchableAmpProcessor::processFrame(int numSamples, float* const* channels) noexcept
{
    if (processIdle(numSamples, channels, 2))
        return;
    float* copies[2] = { copyLeft.data(), copyRight.data() };
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::copy(copies[c], channels[c], numSamples);
    // Fading in: the copies carry the processed signal; fading out: the buffers do.
    processChain(numSamples, enabled ? copies : channels);
    crossfade.process(numSamples, copies, channels);
}

void SwitchableAmpProcessor::processFrame(int numSamples, float* channel) noexcept
{
    if (processIdle(numSamples, &channel, 1))
        return;
    float* copy = copyLeft.data();
    juce::FloatVectorOperations::copy(copy, channel, numSamples);
    processChain(numSamples, enabled ? copy : channel);
    juce::dsp::AudioBlock<float> in(&copy, 1, static_cast<size_t>(numSamples));
    juce::dsp::AudioBlock<float> out(&channel, 1, static_cast<size_t>(numSamples));
    // The blocks only wrap the two pointers, so the fade writes straight into channel.
    crossfade.processMono(in, out, 0);
}
