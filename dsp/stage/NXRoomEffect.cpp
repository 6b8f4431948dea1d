/*
 * Convolves the amp signal with one fixed room response and mixes it into the output like a
 * microphone channel, but with no cabinet selection.
 */
#include "dsp/stage/NXRoomEffect.h"
#include <ZorvImpulseResponses.h>

NXRoomEffect::NXRoomEffect(Build build) : convolution(ZorvIR::RoomRecto87_wav, ZorvIR::RoomRecto87_wavSize, build) {}

void NXRoomEffect::setSampleRate(float rate) noexcept
{
    MixableChannel::setSampleRate(rate);
    setPannedChannelSampleRate(mixView(), rate);
    convolution.setSampleRate(rate);
}

void NXRoomEffect::reset() noexcept
{
    MixableChannel::reset();
    convolution.reset();
}

void NXRoomEffect::doProcess(int numSamples, float* channel) noexcept
{
    convolution.process(numSamples, channel);
}

void NXRoomEffect::doProcess(int numSamples, float* const* channels) noexcept
{
    convolution.process(numSamples, channels);
}

void NXRoomEffect::process(int numSamples, float* const* out) noexcept
{
    // While the channel is not mixing, out stays untouched; otherwise its own buffers, filled
    // beforehand, are mixed in.
    if (mixing)
        mixPannedChannel(mixView(), numSamples, buffers(), out);
}
