#pragma once
// The room channel: the amp's output convolved with a stereo room response, at a fixed level.

#include "dsp/MixableChannel.h"
#include "dsp/PannedChannelMix.h"
#include <juce_dsp/juce_dsp.h>

class NXRoomEffect : public MixableChannel, public Panning, public MixableChannelInversion, public AmpHistory
{
public:
    NXRoomEffect();

    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;
    using MixableChannel::process;
    void process(int numSamples, float* const* channels) noexcept override;

    juce::dsp::Convolution convolution;
    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };
    /** Fixed; a ramp without steps so that the mixing code is shared with the microphones. */
    LinearRamp level { 1.0f };
    const void* impulseResponse;
    int impulseResponseSize;

protected:
    void doProcess(int numSamples, float* channel) noexcept override;
    void doProcess(int numSamples, float* const* channels) noexcept override;

private:
    void prepareConvolution();
    PannedChannel mixView() noexcept { return { *this, *this, *this, level }; }
};
