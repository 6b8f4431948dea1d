#pragma once
// A gain that never jumps: a linear ramp of 0.1 s (4410 steps at 44.1 kHz, 4800 at 48 kHz) from
// the current value to each new target. A constant gain costs one vector multiply per channel and
// nothing at all at exactly 1.0.

#include "dsp/framework/AmpProcessor.h"
#include <juce_audio_basics/juce_audio_basics.h>

using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

class NXAmpGain : public LinearRamp, public AmpProcessor
{
public:
    NXAmpGain();
    using AmpProcessor::reset;
    using LinearRamp::reset;

    /** Ramp length := ⌊rate · 0.1⌋; snaps to the target. The rate is not stored or passed on. */
    void setSampleRate(float rate) noexcept override;
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    /** Ramps to 10^(dB/20) (exactly 0 at -100 dB or below). */
    void setTargetDecibels(float dB) noexcept;

    /** The level in dB that owners driving this gain from links start their sum from. */
    float baseGain = 0.0f;
};

/** Multiplies channels by a ramp, one ramp value per sample frame; the ramp's target once it ends. */
void applyRamp(LinearRamp& ramp, int numSamples, float* const* channels, int numChannels) noexcept;
