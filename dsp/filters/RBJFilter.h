#pragma once
// The common interface of every equalising filter: the amp filter node holds one, every EQ band
// is one, and the EQ's switched chains stand wherever a single filter can (SwitchableFilter).

#include <cstddef>
#include <vector>

enum RBJFilterType
{
    rbjHighPass = 0,
    rbjLowShelf = 1,
    rbjPeak = 2,
    rbjHighShelf = 3,
    rbjLowPass = 4
};

class SwitchableFilter
{
public:
    virtual ~SwitchableFilter() = default;
    /** In place on the filter's channels. */
    virtual void process(int numSamples, float* const* channels) noexcept = 0;
    /** In place on one buffer with the first channel's state. */
    virtual void processMono(int numSamples, float* samples) noexcept = 0;
};

class RBJFilter : public SwitchableFilter
{
public:
    using SwitchableFilter::process;
    /** One channel from input into output. */
    virtual void process(int channel, const float* input, float* output, int numSamples) noexcept = 0;
    /** One value in dB per angular frequency (radians per sample); the output takes the input's length. */
    virtual void calculateMagnitudeResponse(const std::vector<float>& angularFrequencies,
                                            std::vector<float>& magnitudes) const = 0;
    virtual float magnitudeResponse(float angularFrequency) const noexcept = 0;
    virtual void reset() noexcept = 0;
    virtual float convertQ(float q) const noexcept { return q; }

    int numChannels = 2;
};

/** 20 log10(m), or -100 when m is 0 or that is not above -100: how the EQ display draws. */
float magnitudeToDecibels(float m) noexcept;
