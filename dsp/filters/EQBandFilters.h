#pragma once
// The Butterworth filters of the eight-band EQ behind the RBJFilter interface, and the chain that
// lets a list of band filters stand wherever one filter can (so the EQ's switches crossfade between
// one filter, a chain, or nothing).

#include "dsp/filters/DspFilter.h"
#include "dsp/filters/RBJFilter.h"
#include <memory>

/** Owns one smoothed Butterworth object; its magnitude response is what the EQ page draws. */
class MITFilter : public RBJFilter
{
public:
    void process(int numSamples, float* const* channels) noexcept override;
    void processMono(int numSamples, float* samples) noexcept override;
    void process(int, const float*, float*, int) noexcept override {}
    void calculateMagnitudeResponse(const std::vector<float>& angularFrequencies,
                                    std::vector<float>& magnitudes) const override;
    float magnitudeResponse(float angularFrequency) const noexcept override;
    void reset() noexcept override;
    /** A filter that starts sounding starts at its settings, not gliding from earlier ones. */
    void settle() noexcept
    {
        if (object != nullptr)
            object->settle();
    }

    Dsp::Filter* getObject() const noexcept { return object.get(); }

protected:
    explicit MITFilter(std::unique_ptr<Dsp::Filter> made) noexcept : object(std::move(made)) {}
    std::unique_ptr<Dsp::Filter> object;
};

class LHPassFilter : public MITFilter
{
public:
    /** The first call takes effect at once, later ones glide over 2048 samples. The order is
        clamped to 1..6, what the design storage holds. */
    virtual void prepare(float sampleRate, float frequency, int order, float q) noexcept;

protected:
    using MITFilter::MITFilter;
    virtual double cutoff(float sampleRate, float frequency) const noexcept = 0;
};

class LowPassFilter : public LHPassFilter
{
public:
    LowPassFilter();

protected:
    /** Never below 50 Hz. */
    double cutoff(float sampleRate, float frequency) const noexcept override;
};

class HighPassFilter : public LHPassFilter
{
public:
    HighPassFilter();

protected:
    /** Never above half the rate less 100 Hz. */
    double cutoff(float sampleRate, float frequency) const noexcept override;
};

class BandPassFilter : public MITFilter
{
public:
    BandPassFilter();
};

class SwitchableFilters : public SwitchableFilter
{
public:
    /** Runs the list's current content; owns neither the list nor the filters. */
    explicit SwitchableFilters(const std::vector<RBJFilter*>* list) noexcept : filters(list) {}

    void process(int numSamples, float* const* channels) noexcept override;
    void processMono(int numSamples, float* samples) noexcept override;

private:
    const std::vector<RBJFilter*>* filters;
};
