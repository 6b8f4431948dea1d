#pragma once
// Runs one inner processor (a clipper or a small chain) at four times the host rate so that the
// harmonics it creates alias less: two half-band polyphase IIR stages (JUCE's oversampler at its
// maximum quality, PolyphaseHalfBand) upsample the block, the inner processor works on the
// raised-rate samples in chunks of at most 512, and the result is downsampled back into the
// caller's buffers. Sized once at construction for frames of 512 samples; longer blocks are taken
// in frames of 512.

#include "dsp/framework/AmpProcessor.h"
#include "dsp/framework/PolyphaseHalfBand.h"
#include <memory>
#include <vector>

class NXOverSamplingProcessor : public AmpProcessor
{
public:
    static constexpr int frameSize = 512;
    static constexpr int factor = 4;

    /** The inner processor stays owned by the model; it starts at 4 · 44100 Hz. */
    explicit NXOverSamplingProcessor(AmpProcessor* inner);
    /** The same at a raised rate of at least minimumRaisedRate: a third half-band stage (eight
        times the rate) at host rates whose four times lie below it. For a stage whose harmonics
        reach far past four times a low host rate. */
    NXOverSamplingProcessor(AmpProcessor* inner, float minimumRaisedRate);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** A changed rate reaches the inner processor as four times the rate; the chain is reset either way. */
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

private:
    void processFrame(int numSamples, float* const* channels, int numChannels) noexcept;
    void processInner(int numSamples, float* const* channels, int numChannels) noexcept;
    int factorAt(float rate) const noexcept { return factor * rate < minimumRaisedRate ? 2 * factor : factor; }

    AmpProcessor* inner;
    float minimumRaisedRate = 0.0f;
    int currentFactor = factor;
    /** 44.1 to 88.2 kHz and 88.2 to 176.4 kHz, as JUCE's maximum quality designs them. */
    PolyphaseHalfBand first { 0.05f, -90.0f, 0.06f, -75.0f }, second { 0.10f, -80.0f, 0.12f, -65.0f };
    /** 4 to 8 times the rate, as the second stage: only made for a raised rate. */
    std::unique_ptr<PolyphaseHalfBand> third;
    /** Each channel at twice, at four times and (with the third stage) at eight times the rate. */
    std::vector<float> twice[2], fourTimes[2], eightTimes[2];
};
