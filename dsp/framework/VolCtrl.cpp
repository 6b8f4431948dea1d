/*
 * Turns a knob position or a linear gain into the target of a ramp, which applyGain then follows
 * while it multiplies two channels.
 */
#include "dsp/framework/VolCtrl.h"
#include "dsp/framework/GainHelperV2.h"

VolCtrl::VolCtrl(float lower, float upper, float knob, float ramp)
    : lowerBound(lower), upperBound(upper), knobValue(knob), rampTime(ramp)
{
}

void VolCtrl::updateGain(float k) noexcept
{
    // Three straight lines in dB: with an upper bound of 2, knob 2.5 gives about -16.8 dB and 7.5
    // gives 1 dB.
    float dB;
    if (static_cast<double>(k) < 0.1)
        dB = (-33.0f - lowerBound) * (10.0f * k) + lowerBound;
    else if (k <= 5.0f)
        dB = static_cast<float>(((static_cast<double>(k) - 0.1) / 4.900000095367432 - 1.0) * 33.0);
    else
        dB = (k - 5.0f) / 5.0f * upperBound;
    gain.setTargetValue(decibelsToGain(dB));
}

void VolCtrl::applyGain(int numSamples, const float* const* in, float* const* out) noexcept
{
    int i = 0;
    for (; i < numSamples && gain.isSmoothing(); ++i)
    {
        const float g = gain.getNextValue() * factor;
        out[0][i] = in[0][i] * g;
        out[1][i] = in[1][i] * g;
    }
    // Once the ramp has arrived the gain is constant, so the rest of the block takes one vector
    // multiply per channel.
    const float g = gain.getTargetValue() * factor;
    for (int c = 0; c < 2 && i < numSamples; ++c)
        juce::FloatVectorOperations::multiply(out[c] + i, in[c] + i, g, numSamples - i);
}

void VolCtrl::setRampSampleRate(float rate) noexcept
{
    gain.reset(static_cast<double>(rate), static_cast<double>(rampTime));
}

MixableChannelGain::MixableChannelGain() : VolCtrl(0.0f, 2.0f, 5.0f, 0.1f)
{
    gain.setCurrentAndTargetValue(1.0f);
    gain.reset(4410);
    // Knob 5 is 0 dB, so the target stays at gain 1.
    updateGain(knobValue);
}

void MixableChannelGain::adjustVolume(float g) noexcept
{
    gain.setTargetValue(juce::jlimit(lowerBound, upperBound, g));
}
