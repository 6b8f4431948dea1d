/*
 * Convolves the amp's signal with a fixed room response and mixes the result into the output as a
 * panned channel. The doProcess overloads do the convolution, and the stereo process then mixes
 * buffers() into out while mixing is set.
 */
#include "dsp/NXRoomEffect.h"
#include "dsp/ConvolutionProcessor.h"
#include <ZorvImpulseResponses.h>

NXRoomEffect::NXRoomEffect()
    : impulseResponse(ZorvIR::RoomRecto87_wav), impulseResponseSize(ZorvIR::RoomRecto87_wavSize)
{
    prepareConvolution();
}

void NXRoomEffect::prepareConvolution()
{
    // Loaded before preparing, so that the response is in place when this returns.
    convolution.reset();
    convolution.loadImpulseResponse(impulseResponse, static_cast<size_t>(impulseResponseSize),
                                    juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                    juce::dsp::Convolution::Normalise::yes);
    convolution.prepare(processSpec);
}

void NXRoomEffect::setSampleRate(float rate) noexcept
{
    MixableChannel::setSampleRate(rate);
    setPannedChannelSampleRate(mixView(), rate);
    // The rate must be in processSpec before prepareConvolution reads it. There is no check for an
    // unchanged rate, so each call loads and prepares the response again.
    processSpec.sampleRate = static_cast<double>(rate);
    prepareConvolution();
}

void NXRoomEffect::reset() noexcept
{
    MixableChannel::reset();
    convolution.reset();
}

void NXRoomEffect::doProcess(int numSamples, float* channel) noexcept
{
    // The convolution is prepared for at most maximumBlockSize samples, so longer blocks go
    // through in chunks. The address of channel serves as a channel list of length one.
    convolveInChunks(convolution, static_cast<int>(processSpec.maximumBlockSize), numSamples, &channel, 1);
}

void NXRoomEffect::doProcess(int numSamples, float* const* channels) noexcept
{
    convolveInChunks(convolution, static_cast<int>(processSpec.maximumBlockSize), numSamples, channels, 2);
}

void NXRoomEffect::process(int numSamples, float* const* out) noexcept
{
    if (mixing)
        mixPannedChannel(mixView(), numSamples, buffers(), out);
}
