#pragma once
// Signals and measurements for the amp-model tests: noise, sines, the level of a frequency
// (Goertzel) and the share of harmonics in a tone, the sums a musician's ear makes of "cleaner"
// and "more driven".

#include "../dsp/AmpRenderRig.h"
#include <cmath>

namespace amptest
{
constexpr float rates[] = { 44100.0f, 48000.0f };

/** Stereo white noise, uniform in ±level, reproducible by seed. */
inline juce::AudioBuffer<float> noise(int numSamples, float level = 1.0f, int seed = 1)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample(c, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** The amplitude of frequency f in samples [start, start + length) of channel 0. */
inline double amplitudeAt(const juce::AudioBuffer<float>& b, double rate, double f, int start, int length)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * f / rate;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double x = b.getSample(0, start + i);
        re += x * std::cos(w * i);
        im -= x * std::sin(w * i);
    }
    return 2.0 * std::sqrt(re * re + im * im) / length;
}

/** Harmonics 2..10 over the fundamental, as an amplitude ratio, over the last half of the buffer
    (a whole number of periods of f0 makes the readings clean). */
inline double harmonicRatio(const juce::AudioBuffer<float>& b, double rate, double f0)
{
    const int period = static_cast<int>(std::lround(rate / f0));
    const int length = (b.getNumSamples() / 2 / period) * period;
    const int start = b.getNumSamples() - length;
    double harmonics = 0.0;
    for (int k = 2; k <= 10 && k * f0 < rate / 2; ++k)
        harmonics += std::pow(amplitudeAt(b, rate, k * f0, start, length), 2.0);
    return std::sqrt(harmonics) / amplitudeAt(b, rate, f0, start, length);
}

/** True when every sample of both channels is finite and within ±limit. */
inline bool finiteAndBelow(const juce::AudioBuffer<float>& b, float limit)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (!std::isfinite(b.getSample(c, i)) || std::abs(b.getSample(c, i)) > limit)
                return false;
    return true;
}

inline bool identical(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c),
                        sizeof(float) * static_cast<size_t>(a.getNumSamples())) != 0)
            return false;
    return true;
}

inline float peak(const juce::AudioBuffer<float>& b, int start = 0)
{
    return b.getMagnitude(start, b.getNumSamples() - start);
}
} // namespace amptest
