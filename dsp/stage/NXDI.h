#pragma once
// The direct channel: the dry instrument signal, optionally delayed to line it up with the
// microphones. The delay line runs only while a delay above 0 ms is set.

#include "dsp/framework/AmpHistory.h"
#include "dsp/framework/CircularBuffer.h"
#include "dsp/framework/MixableChannel.h"
#include "dsp/framework/MixableChannelInversion.h"

class NXDI : public MixableChannel, public MixableChannelInversion, public AmpHistory
{
public:
    NXDI();

    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;
    /** Delay in milliseconds; one that comes to no whole sample takes the delay line out, and
        one that comes to the current number of samples changes nothing. */
    void setDelay(float ms) noexcept;
    /** The delay in whole samples at the current rate; 0 when the delay line does not run. */
    int getDelay() const noexcept { return delay.load(); }
    int getDelayLength() const noexcept { return delayLine.getLength(); }

    using MixableChannel::process;
    void process(int numSamples, float* const* channels) noexcept override;

protected:
    void doProcess(int, float*) noexcept override {}
    void doProcess(int numSamples, float* const* channels) noexcept override;

private:
    CircularBufferStereo delayLine { 44100.0f, 0.0f };
    // In samples rather than whole milliseconds: a delay below 1 ms (the knob runs 0 to 5 ms) must
    // still run the delay line.
    std::atomic<int> delay { 0 };
};
