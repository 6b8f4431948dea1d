/*
 * Forwards audio to an owned smoothed filter object and turns that object's response into decibels
 * for drawing. LHPassFilter::prepare is the design path the low-pass and high-pass share: it
 * limits the frequency through the subclass's cutoff, clamps the order and hands over the whole
 * parameter set in one call. Chained filters run one after another, in place on the same buffers.
 */
#include "dsp/filters/EQBandFilters.h"
#include "dsp/filters/DspButterworth.h"
#include <algorithm>

void MITFilter::process(int numSamples, float* const* channels) noexcept
{
    if (object != nullptr)
        object->process(numSamples, channels);
}

void MITFilter::processMono(int numSamples, float* samples) noexcept
{
    if (object != nullptr)
        object->processMono(numSamples, samples);
}

void MITFilter::reset() noexcept
{
    if (object != nullptr)
        object->reset();
}

float MITFilter::magnitudeResponse(float w) const noexcept
{
    // w is in radians per sample and the factor is 1/(2π), so the object gets cycles per sample:
    // 3.14159 becomes 0.5, half the rate. The object must exist here; calculateMagnitudeResponse
    // checks that before calling.
    const auto m = std::abs(object->response(static_cast<double>(w * 0.15915494f)));
    return magnitudeToDecibels(static_cast<float>(m));
}

void MITFilter::calculateMagnitudeResponse(const std::vector<float>& w, std::vector<float>& magnitudes) const
{
    magnitudes.resize(w.size());
    if (object == nullptr)
        return;
    std::transform(w.begin(), w.end(), magnitudes.begin(), [this](float x) { return magnitudeResponse(x); });
}

void LHPassFilter::prepare(float sampleRate, float frequency, int order, float q) noexcept
{
    auto p = object->getDefaultParams();
    p[object->findParamId(Dsp::idSampleRate)] = sampleRate;
    p[object->findParamId(Dsp::idFrequency)] = cutoff(sampleRate, frequency);
    p[object->findParamId(Dsp::idQ)] = convertQ(q);
    p[object->findParamId(Dsp::idOrder)] = std::clamp(order, 1, Dsp::Butterworth::maxOrder);
    object->setParams(p);
}

LowPassFilter::LowPassFilter() : LHPassFilter(std::make_unique<Dsp::LowPassSmoothed>(2048)) {}

double LowPassFilter::cutoff(float, float frequency) const noexcept
{
    return std::max(frequency, 50.0f);
}

HighPassFilter::HighPassFilter() : LHPassFilter(std::make_unique<Dsp::HighPassSmoothed>(2048)) {}

double HighPassFilter::cutoff(float sampleRate, float frequency) const noexcept
{
    // At 44100 Hz the limit is 21950 Hz, so a request for 22000 is lowered to it.
    return std::min(frequency, static_cast<float>(0.5 * sampleRate - 100.0));
}

BandPassFilter::BandPassFilter() : MITFilter(std::make_unique<Dsp::BandPassSmoothed>(2048)) {}

void SwitchableFilters::process(int numSamples, float* const* channels) noexcept
{
    for (auto* f : *filters)
        f->process(numSamples, channels);
}

void SwitchableFilters::processMono(int numSamples, float* samples) noexcept
{
    for (auto* f : *filters)
        f->processMono(numSamples, samples);
}
