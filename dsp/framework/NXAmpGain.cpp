/*
 * Multiplies audio by a smoothed gain: a new target starts a ramp, applyRamp follows it sample by
 * sample, and the rest of the block takes the target in one vector operation.
 */
#include "dsp/framework/NXAmpGain.h"
#include "dsp/framework/GainHelperV2.h"

NXAmpGain::NXAmpGain()
{
    setCurrentAndTargetValue(1.0f);
    LinearRamp::reset(4410);
}

void NXAmpGain::setSampleRate(float rate) noexcept
{
    LinearRamp::reset(static_cast<double>(rate), static_cast<double>(0.1f));
}

void NXAmpGain::process(int numSamples, float* channel) noexcept
{
    applyRamp(*this, numSamples, &channel, 1);
}

void NXAmpGain::process(int numSamples, float* const* channels) noexcept
{
    applyRamp(*this, numSamples, channels, 2);
}

void NXAmpGain::setTargetDecibels(float dB) noexcept
{
    setTargetValue(decibelsToGain(dB));
}

void applyRamp(LinearRamp& ramp, int numSamples, float* const* channels, int numChannels) noexcept
{
    int i = 0;
    for (; i < numSamples && ramp.isSmoothing(); ++i)
    {
        // Drawn once per sample frame, outside the channel loop; a draw per channel would run the
        // ramp too fast and give left and right different gains.
        const float g = ramp.getNextValue();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= g;
    }
    const float target = ramp.getTargetValue();
    // i marks where the ramp ended: with 100 steps left in a block of 512, samples 100 to 511 are
    // handled here. If the ramp is still moving, i equals numSamples and nothing remains.
    if (i < numSamples && target != 1.0f)
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply(channels[c] + i, target, numSamples - i);
}
