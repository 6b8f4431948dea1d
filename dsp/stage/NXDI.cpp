#include "dsp/stage/NXDI.h"

namespace
{
// The delay line is sized once for this many samples (50 ms at 192 kHz), so setting a delay or
// changing the rate never allocates on the audio thread.
constexpr int presizedDelaySamples = 9600;
} // namespace

NXDI::NXDI()
{
    delayLine.changeDelaySamples(presizedDelaySamples);
    delayLine.resize();
    delayLine.changeDelayTime(0.0f);
    delayLine.reset();
}

void NXDI::setSampleRate(float rate) noexcept
{
    MixableChannel::setSampleRate(rate);
    setPolaritySampleRate(rate);
    delayLine.changeSampleRate(rate);
    if (delay.load() > 0)
        delay.exchange(delayLine.getLength());
}

void NXDI::reset() noexcept
{
    MixableChannel::reset();
    const bool pending = delayLine.isResizePending();
    delayLine.reset();
    // A length set by a rate change just before stays in force: the line is re-laid before use.
    if (pending)
        delayLine.changeDelaySamples(delayLine.getLength());
}

void NXDI::setDelay(float ms) noexcept
{
    const float seconds = ms * 0.001f;
    const int samples = std::max(0, static_cast<int>(sampleRate * seconds));
    if (samples == delay.load())
        return;
    delayLine.changeDelayTime(seconds);
    delay.exchange(samples);
}

void NXDI::doProcess(int numSamples, float* const* channels) noexcept
{
    if (delay.load() > 0)
        delayLine.process(numSamples, channels);
}

void NXDI::process(int numSamples, float* const* out) noexcept
{
    if (!mixing)
        return;
    if (polarity.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float s = polarity.getNextValue();
            out[0][i] += left[static_cast<size_t>(i)] * s;
            out[1][i] += right[static_cast<size_t>(i)] * s;
        }
    }
    else
    {
        const float sign = inverted.load() ? -1.0f : 1.0f;
        juce::FloatVectorOperations::addWithMultiply(out[0], left.data(), sign, numSamples);
        juce::FloatVectorOperations::addWithMultiply(out[1], right.data(), sign, numSamples);
    }
    if (meteringOn)
    {
        meter(outputLeft, left.data(), numSamples);
        meter(outputRight, right.data(), numSamples);
    }
}
