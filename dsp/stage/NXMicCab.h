#pragma once
// A microphone on the cabinet: the amp's output convolved with the selected cabinet and
// microphone response, at that response's level (ramped over 0.01 s when the selection changes).

#include "dsp/framework/MixableChannel.h"
#include "dsp/framework/PannedChannelMix.h"
#include "dsp/stage/AmpCabinet.h"

class NXMicCab : public MixableChannel, public Panning, public MixableChannelInversion, public AmpHistory
{
public:
    NXMicCab(int cabinet, int microphone, Build build = Build::now);

    /** Ramps the level to that of the cabinet's current entry (0 at −100 dB or below). */
    void updateIRLevel() noexcept;
    /** The cabinet's setCabType / setMicType followed by updateIRLevel, as one change that can be
        posted to the audio thread (the convolution takes the new response over by itself). */
    void selectCabinet(int c) noexcept;
    void selectMicrophone(int m) noexcept;

    void setSampleRate(float rate) noexcept override;
    void setMaximumBlockSize(int hostMaximum) { cabinet.setMaximumBlockSize(hostMaximum); }
    void reset() noexcept override;
    using MixableChannel::process;
    void process(int numSamples, float* const* channels) noexcept override;

    AmpCabinet cabinet;
    LinearRamp level;

protected:
    void doProcess(int numSamples, float* channel) noexcept override { cabinet.process(numSamples, channel); }
    void doProcess(int numSamples, float* const* channels) noexcept override { cabinet.process(numSamples, channels); }

private:
    PannedChannel mixView() noexcept { return { *this, *this, *this, level }; }
};
