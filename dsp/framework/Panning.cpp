/*
 * Keeps one ramped gain per side and lowers only the side opposite the pan, so the centre leaves
 * both at 1.
 */
#include "dsp/framework/Panning.h"

Panning::Panning()
{
    leftGain.setCurrentAndTargetValue(1.0f);
    rightGain.setCurrentAndTargetValue(1.0f);
    setPanSampleRate(44100.0f);
}

void Panning::setPan(float p) noexcept
{
    pan = juce::jlimit(-100.0f, 100.0f, p);
    // For example, -50 keeps the left at 1 and takes the right to |1 - 0.5| = 0.5.
    leftGain.setTargetValue(pan > 0.0f ? std::abs(1.0f - pan / 100.0f) : 1.0f);
    rightGain.setTargetValue(pan > 0.0f ? 1.0f : std::abs(1.0f + pan / 100.0f));
}

void Panning::setPanSampleRate(float rate) noexcept
{
    leftGain.reset(static_cast<double>(rate), static_cast<double>(panRampTime));
    rightGain.reset(static_cast<double>(rate), static_cast<double>(panRampTime));
}

void Panning::applyPan(int numSamples, float* const* channels) noexcept
{
    applyRamp(leftGain, numSamples, channels, 1);
    applyRamp(rightGain, numSamples, channels + 1, 1);
}
