#pragma once
// One second-order section per channel, designed with the Audio EQ Cookbook formulas in double
// precision. Two departures, kept on purpose because presets were voiced with them: the Q a
// caller passes is multiplied by 0.7071 first (Q 1 is a Butterworth section), and the peak takes
// its α from the bandwidth form with 1/q octaves. Re-preparing changes the response at once
// without touching the history.

#include "dsp/filters/RBJFilter.h"
#include <array>
#include <cstddef>

struct RBJBiquad
{
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double y1 = 0, y2 = 0, x1 = 0, x2 = 0;

    float processSample(float input) noexcept
    {
        const double x = static_cast<double>(input);
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
};

class BiquadFilter : public RBJFilter
{
public:
    /** Ignored (the previous response stays) for a rate <= 0, a frequency < 0, a Q < 1e-6 or an
        unknown type. */
    void prepare(RBJFilterType type, float sampleRate, float frequency, float q, float gainDb) noexcept;

    void process(int numSamples, float* const* channels) noexcept override;
    void processMono(int numSamples, float* samples) noexcept override;
    void process(int channel, const float* input, float* output, int numSamples) noexcept override;
    void calculateMagnitudeResponse(const std::vector<float>& angularFrequencies,
                                    std::vector<float>& magnitudes) const override;
    float magnitudeResponse(float angularFrequency) const noexcept override;
    void reset() noexcept override;
    float convertQ(float q) const noexcept override { return q * 0.7071f; }

    const RBJBiquad& getBiquad(int channel) const noexcept { return biquads[static_cast<size_t>(channel)]; }

    /** Filters in series on two channels in place: to the bit what their process calls one after
        another give, in less time (a chain of sections runs as independent recurrences side by
        side instead of one section's recurrence at a time). Every filter has two channels. */
    static void processSeries(BiquadFilter* const* filters, int count, int numSamples, float* const* channels) noexcept;

private:
    std::array<RBJBiquad, 2> biquads {};
};
