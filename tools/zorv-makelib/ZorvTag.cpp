/*
 * Generates the three-tone marker signal and reads it back from audio. decode mixes the channels
 * to mono under a Hann window, then lets strongest measure the candidate tones of each band with
 * powerAt and pick a clear winner. One undecided band makes the whole result empty.
 */
#include "ZorvTag.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double twoPi = 6.283185307179586;
// At 2205 frames the Hann window's main lobe reaches about 40 Hz to either side, which is the
// spacing of the group tones; shorter audio would blur neighbours together.
constexpr size_t minFrames = 2205;
// Four times the power is twice the amplitude.
constexpr double dominance = 4.0; // the winner's power over the runner-up's
constexpr double minAmplitude = 0.01;

// Power of one frequency in a windowed signal (Goertzel).
double powerAt(const std::vector<double>& windowed, double hz)
{
    const double coefficient = 2.0 * std::cos(twoPi * hz / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (double x : windowed)
    {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// The index whose tone is clearly the strongest of its band, or -1.
int strongest(const std::vector<double>& windowed, double windowSum, int count, double firstHz, double stepHz,
              double ratio)
{
    int best = -1;
    double bestPower = 0.0, runnerUp = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double power = powerAt(windowed, (firstHz + stepHz * i) * ratio);
        if (power > bestPower)
        {
            runnerUp = bestPower;
            bestPower = power;
            best = i;
        }
        else if (power > runnerUp)
            runnerUp = power;
    }
    // A sine of amplitude A gives a power of about (A * windowSum / 2) squared, so this recovers
    // A, about 0.25 for an unchanged tag. Silence gives 0 and fails the minimum.
    const double amplitude = 2.0 * std::sqrt(bestPower) / windowSum;
    return amplitude >= minAmplitude && bestPower >= dominance * runnerUp ? best : -1;
}
} // namespace

float ZorvTag::valueAt(int64_t frame) const noexcept
{
    // Whole periods are dropped first so that the phase stays exact however long the sample is.
    const double t = static_cast<double>(frame % periodFrames) / sampleRate;
    // Three tones of 0.25 reach 0.75 at most, below the cue level of 0.9.
    return amplitude * static_cast<float>(std::sin(twoPi * groupHz() * t) + std::sin(twoPi * layerHz() * t) +
                                          std::sin(twoPi * cycleHz() * t));
}

std::optional<ZorvTag> ZorvTag::decode(const float* interleaved, size_t frames, int channels, double pitchRatio)
{
    if (frames < minFrames || channels < 1)
        return std::nullopt;
    std::vector<double> windowed(frames);
    double windowSum = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        double mono = 0.0;
        for (int c = 0; c < channels; ++c)
            mono += interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        const double w = 0.5 - 0.5 * std::cos(twoPi * static_cast<double>(i) / static_cast<double>(frames - 1));
        windowed[i] = w * mono / channels;
        windowSum += w;
    }
    ZorvTag tag;
    // The first frequencies and steps repeat those of groupHz, layerHz and cycleHz and must change
    // with them.
    tag.group = strongest(windowed, windowSum, maxGroup + 1, 250.0, 40.0, pitchRatio);
    tag.layer = strongest(windowed, windowSum, maxLayer + 1, 4400.0, 300.0, pitchRatio);
    tag.cycle = strongest(windowed, windowSum, maxCycle + 1, 7200.0, 300.0, pitchRatio);
    if (tag.group < 0 || tag.layer < 0 || tag.cycle < 0)
        return std::nullopt;
    return tag;
}
