/*
 * Plays precomputed fade curves over audio from a position that starts at 0 and returns to -1 once
 * length samples are used up. The process methods split a block into the part still under the
 * curve and the rest, and advance only at the end so that both channels read the same stretch.
 * They need a running fade, because the position indexes the curve directly. A new rate or time is
 * checked first, and length and curves then change together.
 */
#include "dsp/framework/NXFade.h"
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace
{
// Spreads the range over length - 1 steps, so a rising decibel curve of 4 passes -180, -120, -60
// and 0 dB. The length must be at least 2, since 1 would divide by zero.
std::vector<float> computeCurve(FadeType type, int length, bool rising)
{
    std::vector<float> curve(static_cast<size_t>(length));
    const float last = static_cast<float>(length - 1);
    float level = rising ? -180.0f : 0.0f;
    for (int i = 0; i < length; ++i)
    {
        curve[static_cast<size_t>(i)] = type == linearFade ? static_cast<float>(rising ? i : length - 1 - i) / last
                                                           : std::pow(10.0f, static_cast<float>(level * 0.05));
        level += (rising ? 180.0f : -180.0f) / last;
    }
    return curve;
}

/** The heads hold dozens of fades of a few kinds and lengths, and a curve costs a power a sample:
    each is computed once per process. Curves are made off the audio thread (as fades are built or
    change rate). */
const std::vector<float>& sharedCurve(FadeType type, int length, bool rising)
{
    static std::mutex lock;
    static std::map<std::tuple<FadeType, int, bool>, const std::vector<float>> curves;
    // The lock is held while a missing curve is computed too, so two threads that want the same
    // key cannot both build it; the second waits and finds it.
    const std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_tuple(type, length, rising);
    auto found = curves.find(key);
    if (found == curves.end())
        found = curves.emplace(key, computeCurve(type, length, rising)).first;
    // The reference stays valid after the lock is released: inserting into a std::map does not
    // move its elements, and nothing removes or changes an entry.
    return found->second;
}
} // namespace

// Sets only the length, for 44100 Hz. A virtual call from here would not reach the derived class,
// so each derived constructor calls buildCurves itself.
NXFade::NXFade(float time, FadeType fadeType)
    : length(static_cast<int>(44100.0f * time)), fadeTime(time), type(fadeType)
{
}

bool NXFade::setSampleRate(float rate)
{
    const float samples = rate * fadeTime;
    // Checked before any field changes, so a refusal leaves the fade as it was. The lower limit
    // keeps length - 1 above zero and the upper one keeps the conversion to int in range; at 0.1
    // s, a rate of 15 gives 1.5 samples and is refused.
    if (!(samples >= 2.0f && samples < 1e8f)) // a NaN fails too
        return false;
    sampleRate = rate;
    length = static_cast<int>(samples);
    buildCurves();
    return true;
}

bool NXFade::setFadeTime(float seconds)
{
    const float previous = fadeTime;
    // setSampleRate works from fadeTime, so the new time has to be in place before the call and is
    // put back if the call refuses it.
    fadeTime = seconds;
    if (setSampleRate(sampleRate))
        return true;
    fadeTime = previous;
    return false;
}

void NXFade::advance(int m) noexcept
{
    position += m;
    if (position >= length)
        position = -1;
}

void NXFade::fillRising(std::vector<float>& curve) const
{
    curve = sharedCurve(type, length, true);
}

void NXFade::fillFalling(std::vector<float>& curve) const
{
    curve = sharedCurve(type, length, false);
}

NXFadeIn::NXFadeIn(FadeType fadeType, float time) : NXFade(time, fadeType)
{
    buildCurves();
}

NXFadeOut::NXFadeOut(FadeType fadeType, float time) : NXFade(time, fadeType)
{
    buildCurves();
}

void NXFadeOut::processStereo(juce::dsp::AudioBlock<float>& block, int numSamples) noexcept
{
    // m is the part of the block still under the curve: at position 4096 of 4410, a block of 512
    // gets 314 faded samples and 198 zeros.
    const int m = std::min(numSamples, length - position);
    for (size_t c = 0; c < 2; ++c)
    {
        float* x = block.getChannelPointer(c);
        juce::FloatVectorOperations::multiply(x, falling.data() + position, m);
        // Without this the samples after the curve's end would jump back to full level within the
        // same block.
        juce::FloatVectorOperations::clear(x + m, numSamples - m);
    }
    advance(m);
}

NXCrossFade::NXCrossFade(float time, FadeType fadeType) : NXFade(time, fadeType)
{
    buildCurves();
}

void NXCrossFade::process(int numSamples, float* const* in, float* const* io) noexcept
{
    const int m = std::min(numSamples, length - position);
    for (int c = 0; c < 2; ++c)
    {
        juce::FloatVectorOperations::multiply(in[c], rising.data() + position, m);
        juce::FloatVectorOperations::multiply(io[c], falling.data() + position, m);
        juce::FloatVectorOperations::add(io[c], in[c], m);
        // in was scaled only over its first m samples, so the rest copied here is at full level,
        // where the rising curve ended.
        juce::FloatVectorOperations::copy(io[c] + m, in[c] + m, numSamples - m);
    }
    advance(m);
}

void NXCrossFade::processMono(const juce::dsp::AudioBlock<float>& in, juce::dsp::AudioBlock<float>& out,
                              int start) noexcept
{
    // start shifts the audio but not the curve: in a block of 512 with start 100, 412 samples are
    // handled and the fade goes on from its own position. Samples before start stay as they are,
    // and in must be at least as long as out.
    const int n = static_cast<int>(out.getNumSamples()) - start;
    const int m = std::min(n, length - position);
    const float* x = in.getChannelPointer(0) + start;
    float* y = out.getChannelPointer(0) + start;
    for (int k = 0; k < m; ++k)
        y[k] = y[k] * falling[static_cast<size_t>(position + k)] + x[k] * rising[static_cast<size_t>(position + k)];
    juce::FloatVectorOperations::copy(y + m, x + m, n - m);
    advance(m);
}
