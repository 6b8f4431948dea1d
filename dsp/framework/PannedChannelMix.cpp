/*
 * Applies level, polarity and pan to a channel's two buffers in place, meters the scaled result
 * and adds it to the output. PannedChannel is passed by value but holds references, so the ramps
 * advanced here are the owner's.
 */
#include "dsp/framework/PannedChannelMix.h"

namespace
{
bool isRamping(const PannedChannel& c) noexcept
{
    return c.panning.leftGain.isSmoothing() || c.panning.rightGain.isSmoothing() ||
           c.inversion.polarity.isSmoothing() || c.level.isSmoothing();
}

void meterSide(AmpHistory& meters, AmpHistory::Meter which, const float* x, int n) noexcept
{
    if (meters.meteringOn)
        meters.meter(which, x, n);
}
} // namespace

void mixPannedChannel(PannedChannel c, int numSamples, float* const* buffers, float* const* out) noexcept
{
    // Decided once per block: a ramp that ends midway is finished by the per-sample loop. One
    // moving ramp is enough to step all four, and both sides are then mixed, even a silent one.
    if (isRamping(c))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gs = c.level.getNextValue() * c.inversion.polarity.getNextValue();
            buffers[0][i] *= gs * c.panning.leftGain.getNextValue();
            buffers[1][i] *= gs * c.panning.rightGain.getNextValue();
        }
        for (int side = 0; side < 2; ++side)
        {
            meterSide(c.meters, side == 0 ? AmpHistory::outputLeft : AmpHistory::outputRight, buffers[side],
                      numSamples);
            juce::FloatVectorOperations::add(out[side], buffers[side], numSamples);
        }
        return;
    }
    const float sign = c.inversion.inverted.load() ? -1.0f : 1.0f;
    const LinearRamp* pans[2] = { &c.panning.leftGain, &c.panning.rightGain };
    for (int side = 0; side < 2; ++side)
    {
        const float pan = pans[side]->getTargetValue();
        if (pan == 0.0f)
            continue;
        // The three gains collapse into one factor: inverted, pan 0.5 and level 0.8 give -0.4.
        juce::FloatVectorOperations::multiply(buffers[side], sign * pan * c.level.getTargetValue(), numSamples);
        meterSide(c.meters, side == 0 ? AmpHistory::outputLeft : AmpHistory::outputRight, buffers[side], numSamples);
        juce::FloatVectorOperations::add(out[side], buffers[side], numSamples);
    }
}

void setPannedChannelSampleRate(PannedChannel c, float rate) noexcept
{
    c.inversion.setPolaritySampleRate(rate);
    c.panning.setPanSampleRate(rate);
}
