/*
 * Adds two sine-swept delays of the input to the signal, one sample at a time. Both process
 * overloads go through step, which first moves the delays and then feeds the same sample to both
 * lines. A new depth takes effect at the next step, whereas frequency and sample rate reach the
 * sines through tuneOscillators, so their setters end by calling it.
 */
#include "dsp/amps/NXChorus.h"
#include <juce_core/juce_core.h>

namespace
{
// Room for the longest sweep: 6000 · 0.707 · (1 + 0.3) samples.
constexpr unsigned long maxDelaySamples = 8192;
} // namespace

NXChorus::NXChorus()
{
    for (auto& line : lines)
        line.setMaximumDelay(maxDelaySamples);
    for (auto& oscillator : oscillators)
        oscillator.ignoreSampleRateChange(true);
    tuneOscillators();
    lines[0].setDelay(baseDelay * 0.707f);
    lines[1].setDelay(baseDelay * 0.5f);
}

void NXChorus::step(float x, float& left, float& right) noexcept
{
    // At depth 0.3 this sweeps between 4242 · 0.7 = 2969 and 4242 · 1.3 = 5515 samples, within the
    // 8192 reserved.
    lines[0].setDelay(baseDelay * 0.707 * (1.0 + depth * oscillators[0].tick()));
    lines[1].setDelay(baseDelay * 0.5 * (1.0 - depth * oscillators[1].tick()));
    left = static_cast<float>(lines[0].tick(x));
    right = static_cast<float>(lines[1].tick(x));
}

void NXChorus::process(int numSamples, float* channel) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float left, right;
        // The second line runs in mono too, though its output is dropped, so its contents and sine
        // keep pace with the first.
        step(channel[i], left, right);
        channel[i] += 0.5f * left;
    }
}

void NXChorus::process(int numSamples, float* const* channels) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        float left, right;
        // Reads the left sample before the next line changes it, so both delay lines receive the
        // dry input.
        step(channels[0][i], left, right);
        channels[0][i] += 0.5f * left;
        channels[1][i] += 0.5f * right;
    }
}

void NXChorus::setSampleRate(float r) noexcept
{
    // The negated test also turns away NaN; tuneOscillators divides by this rate.
    if (!(r > 0.0f) || r == rate)
        return;
    rate = r;
    tuneOscillators();
}

void NXChorus::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
}

void NXChorus::setModDepth(float d) noexcept
{
    depth = juce::jlimit(0.0f, 0.3f, d);
}

void NXChorus::setModFrequency(float hz) noexcept
{
    frequency = juce::jlimit(0.001f, 0.3f, hz);
    tuneOscillators();
}

float NXChorus::depthForKnob(float v) noexcept
{
    return juce::jlimit(0.0f, 0.3f, 0.03f * v);
}

float NXChorus::speedForKnob(float v) noexcept
{
    // Knob 0 gives 0.001 Hz, 5 gives 0.1505 Hz and 10 gives 0.3 Hz.
    return juce::jlimit(0.001f, 0.3f, static_cast<float>(0.001 + v * 0.1 * 0.299));
}

// SineWave's rate is its table step per sample: table size · f / sample rate.
void NXChorus::tuneOscillators() noexcept
{
    oscillators[0].setRate(static_cast<double>(TABLE_SIZE) * frequency / rate);
    oscillators[1].setRate(static_cast<double>(TABLE_SIZE) * frequency * secondOscillatorRatio / rate);
}
