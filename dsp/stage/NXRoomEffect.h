#pragma once
// The room channel: the amp's output convolved with a stereo room response, at a fixed level.

#include "dsp/convolution/ConvolutionProcessor.h"
#include "dsp/framework/MixableChannel.h"
#include "dsp/framework/PannedChannelMix.h"

class NXRoomEffect : public MixableChannel, public Panning, public MixableChannelInversion, public AmpHistory
{
public:
    explicit NXRoomEffect(Build build = Build::now);

    void setSampleRate(float rate) noexcept override;
    void setMaximumBlockSize(int hostMaximum) { convolution.setMaximumBlockSize(hostMaximum); }
    void reset() noexcept override;
    using MixableChannel::process;
    void process(int numSamples, float* const* channels) noexcept override;

    ConvolutionProcessor convolution;
    /** Fixed; a ramp without steps so that the mixing code is shared with the microphones. */
    LinearRamp level { 1.0f };

protected:
    void doProcess(int numSamples, float* channel) noexcept override;
    void doProcess(int numSamples, float* const* channels) noexcept override;

private:
    PannedChannel mixView() noexcept { return { *this, *this, *this, level }; }
};
