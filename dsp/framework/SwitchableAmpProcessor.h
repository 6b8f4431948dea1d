#pragma once
// A processor that can be bypassed without a click: switching crossfades (0.1 s, linear) between
// the dry and the processed signal. While it is off and idle its chain does not run; once a
// fade-out has finished the chain is reset exactly once.
//
//   disabled (reset done) -> setEnabled(true) -> fading in -> enabled
//   enabled -> setEnabled(false) -> fading out -> disabled, reset pending -> reset once

#include "dsp/framework/AmpProcessor.h"
#include "dsp/framework/NXFade.h"

class SwitchableAmpProcessor : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;

    /** Every instance starts disabled, whatever it is given. */
    explicit SwitchableAmpProcessor(bool enabled = false);

    /** Cuts the block into frames of at most 512 samples for processFrame. */
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    /** Starts a fade in the new direction (from position 0); the same state again does nothing. */
    virtual void setEnabled(bool b) noexcept;
    bool isEnabled() const noexcept { return enabled; }
    /** True while the bypass crossfade runs. */
    bool isFading() const noexcept { return crossfade.isRunning(); }

protected:
    /** The bypass crossfade, for owners that choose its time or time its rate changes themselves. */
    NXCrossFade& bypassCrossfade() noexcept { return crossfade; }

    virtual void processFrame(int numSamples, float* channel) noexcept;
    virtual void processFrame(int numSamples, float* const* channels) noexcept;
    /** The chain between the copies and the crossfade: the sub-processors by default. */
    virtual void processChain(int numSamples, float* channel) noexcept { AmpProcessor::process(numSamples, channel); }
    virtual void processChain(int numSamples, float* const* channels) noexcept
    {
        AmpProcessor::process(numSamples, channels);
    }

private:
    /** True when the frame needs no crossfade; then it has been handled. */
    bool processIdle(int numSamples, float* const* channels, int numChannels) noexcept;

    std::vector<float> copyLeft, copyRight;
    bool enabled = false;
    NXCrossFade crossfade { 0.1f, linearFade };
    bool resetDone = true;
};
