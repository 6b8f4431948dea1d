#pragma once
// One output channel of the amp module (DI, microphone, room). The module first lets each channel
// take its input (preprocess: volume, the channel's own processing, the on/off fades into the
// channel's two 512-sample buffers), then asks each in turn to add its buffers to the output
// (process). A channel switched off fades out over 0.1 s in decibels and then costs nothing
// until it is switched on again; switching on fades in linearly over 0.1 s.

#include "dsp/framework/AmpProcessor.h"
#include "dsp/framework/NXFade.h"
#include "dsp/framework/VolCtrl.h"
#include <atomic>

class MixableChannel : public AmpProcessor, public MixableChannelGain
{
public:
    static constexpr int bufferSize = 512;
    MixableChannel();

    void setOn(bool on) noexcept;
    bool isOn() const noexcept { return on.load(); }
    bool isMixing() const noexcept { return mixing; }

    /** Takes n <= 512 samples of the two input buffers into the channel's buffers. */
    void preprocess(int numSamples, const float* const* in) noexcept;

    /** Adds the left buffer into the output while mixing. */
    void process(int numSamples, float* channel) noexcept override;
    /** Adds both buffers into the output while mixing. */
    void process(int numSamples, float* const* channels) noexcept override;
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    NXFadeOut fadeOut { decibelFade, 0.1f };
    NXFadeIn fadeIn { linearFade, 0.1f };

protected:
    virtual void doProcess(int numSamples, float* channel) noexcept = 0;
    virtual void doProcess(int numSamples, float* const* channels) noexcept = 0;

    /** The channel's buffers as a pair of pointers. */
    float* const* buffers() noexcept { return bufferPointers; }

    std::atomic<bool> on { false };
    std::vector<float> left, right;
    float* bufferPointers[2];
    bool mixing = false;

private:
    void fadeInPart(int numSamples) noexcept;
};
