/*
 * Designs second-order filters and runs them over audio. Each channel has its own coefficients and
 * history: prepare gives all channels the same normalized design, and processing advances only the
 * history of the channel it runs. A new design keeps the history, so audio continues across a
 * change; reset clears it. The response is computed from channel 0's coefficients alone.
 */
#include "dsp/BiquadFilter.h"
#include <cmath>
#include <complex>

float magnitudeToDecibels(float m) noexcept
{
    // Written as a negation so that NaN also gets the -100 dB floor, as zero does.
    if (!(m > 0.0f))
        return -100.0f;
    const float dB = 20.0f * std::log10(m);
    return dB > -100.0f ? dB : -100.0f;
}

void BiquadFilter::prepare(RBJFilterType type, float sampleRate, float frequency, float qIn, float gainDb) noexcept
{
    // A refused design leaves the previous coefficients running. The range test relies on
    // rbjHighPass and rbjLowPass being the enum's ends.
    if (sampleRate <= 0.0f || frequency < 0.0f || qIn < 1e-6f || type < rbjHighPass || type > rbjLowPass)
        return;
    const double q = convertQ(qIn);
    const double w0 = 6.283185307179586 * frequency / sampleRate;
    const double c = std::cos(w0), s = std::sin(w0);
    const double alpha = s / (2.0 * q);
    // A is the square root of the linear gain, as the shelves and the peak reach A squared: 12 dB
    // gives A near 2 and a gain near 4.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double beta = std::sqrt(A) * s / q;
    double b0, b1, b2, a0, a1, a2;
    switch (type)
    {
    case rbjHighPass:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case rbjLowPass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case rbjLowShelf:
        b0 = A * ((A + 1) - (A - 1) * c + beta), b1 = 2 * A * ((A - 1) - (A + 1) * c),
        b2 = A * ((A + 1) - (A - 1) * c - beta), a0 = (A + 1) + (A - 1) * c + beta, a1 = -2 * ((A - 1) + (A + 1) * c),
        a2 = (A + 1) + (A - 1) * c - beta;
        break;
    case rbjHighShelf:
        b0 = A * ((A + 1) + (A - 1) * c + beta), b1 = -2 * A * ((A - 1) + (A + 1) * c),
        b2 = A * ((A + 1) + (A - 1) * c - beta), a0 = (A + 1) - (A - 1) * c + beta, a1 = 2 * ((A - 1) - (A + 1) * c),
        a2 = (A + 1) - (A - 1) * c - beta;
        break;
    default: // peak
    {
        // Here q sets a bandwidth of 1/q octaves, and the factor w0 / s corrects for the warping
        // of the frequency axis.
        const double alphaP = s * std::sinh(std::log(2.0) / (2.0 * q) * w0 / s);
        b0 = 1 + alphaP * A, b1 = -2 * c, b2 = 1 - alphaP * A, a0 = 1 + alphaP / A, a1 = -2 * c, a2 = 1 - alphaP / A;
        break;
    }
    }
    for (auto& bq : biquads)
    {
        // Dividing by a0 makes the leading denominator term 1, which magnitudeResponse assumes.
        bq.b0 = b0 / a0, bq.b1 = b1 / a0, bq.b2 = b2 / a0;
        bq.a1 = a1 / a0, bq.a2 = a2 / a0;
    }
}

void BiquadFilter::process(int numSamples, float* const* channels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        process(c, channels[c], channels[c], numSamples);
}

void BiquadFilter::processMono(int numSamples, float* samples) noexcept
{
    process(0, samples, samples, numSamples);
}

void BiquadFilter::process(int channel, const float* input, float* output, int numSamples) noexcept
{
    auto& bq = biquads[static_cast<size_t>(channel)];
    for (int i = 0; i < numSamples; ++i)
        output[i] = bq.processSample(input[i]);
}

float BiquadFilter::magnitudeResponse(float w) const noexcept
{
    const auto& bq = biquads[0];
    // w is in radians per sample, so pi is half the sample rate.
    const std::complex<float> z1 = std::polar(1.0f, -w), z2 = std::polar(1.0f, -2.0f * w);
    const std::complex<float> h =
        (static_cast<float>(bq.b0) + static_cast<float>(bq.b1) * z1 + static_cast<float>(bq.b2) * z2) /
        (1.0f + static_cast<float>(bq.a1) * z1 + static_cast<float>(bq.a2) * z2);
    return magnitudeToDecibels(std::abs(h));
}

void BiquadFilter::calculateMagnitudeResponse(const std::vector<float>& w, std::vector<float>& magnitudes) const
{
    magnitudes.resize(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        magnitudes[i] = magnitudeResponse(w[i]);
}

void BiquadFilter::reset() noexcept
{
    for (auto& bq : biquads)
        bq.y1 = bq.y2 = bq.x1 = bq.x2 = 0.0;
}
