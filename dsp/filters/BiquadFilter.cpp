/*
 * Turns a filter type, corner, Q and gain into one normalised coefficient set shared by both
 * channels, then runs audio through it while each channel keeps its own history of two inputs and
 * two outputs. Stereo goes through processSeries, which widens samples to double in stack chunks
 * and passes them to runSections; other calls go sample by sample through a single channel's
 * section. Coefficients and history are plain members without lock or atomic, so prepare, reset
 * and processing must not overlap on different threads.
 */
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/DesignLimit.h"
#include <algorithm>
#include <cmath>
#include <complex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

float magnitudeToDecibels(float m) noexcept
{
    // Negated so that NaN leaves here too, along with zero and negative magnitudes.
    if (!(m > 0.0f))
        return -100.0f;
    const float dB = 20.0f * std::log10(m);
    return dB > -100.0f ? dB : -100.0f;
}

void BiquadFilter::prepare(RBJFilterType type, float sampleRate, float frequency, float qIn, float gainDb) noexcept
{
    // The range test relies on rbjHighPass being the first and rbjLowPass the last type in the
    // enum's order.
    if (sampleRate <= 0.0f || frequency < 0.0f || qIn < 1e-6f || type < rbjHighPass || type > rbjLowPass)
        return;
    const double q = convertQ(qIn);
    // The corner is capped at 0.45 of the rate: 15 kHz asked for at 22.05 kHz is designed at
    // 9922.5 Hz.
    const double w0 = 6.283185307179586 * Dsp::designableFrequency(frequency, sampleRate) / sampleRate;
    const double c = std::cos(w0), s = std::sin(w0);
    const double alpha = s / (2.0 * q);
    // A is the square root of the linear gain, since the shelf and peak formulas apply it twice:
    // +6 dB gives A = 1.41 and a plateau gain of A² = 2.0.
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
        const double alphaP = s * std::sinh(std::log(2.0) / (2.0 * q) * w0 / s);
        // At 0 dB A is 1, so numerator and denominator match and the section passes its input
        // unchanged.
        b0 = 1 + alphaP * A, b1 = -2 * c, b2 = 1 - alphaP * A, a0 = 1 + alphaP / A, a1 = -2 * c, a2 = 1 - alphaP / A;
        break;
    }
    }
    // Dividing by a0 lets the recurrence assume a leading denominator coefficient of 1. Both
    // channels get the same values, which magnitudeResponse relies on when it reads channel 0
    // alone.
    for (auto& bq : biquads)
    {
        bq.b0 = b0 / a0, bq.b1 = b1 / a0, bq.b2 = b2 / a0;
        bq.a1 = a1 / a0, bq.a2 = a2 / a0;
    }
}

void BiquadFilter::process(int numSamples, float* const* channels) noexcept
{
    // Two channels run side by side, as a series of one: the same to the bit, in about half the time.
    if (numChannels == 2)
    {
        BiquadFilter* self = this;
        processSeries(&self, 1, numSamples, channels);
        return;
    }
    for (int c = 0; c < numChannels; ++c)
        process(c, channels[c], channels[c], numSamples);
}

void BiquadFilter::processMono(int numSamples, float* samples) noexcept
{
    process(0, samples, samples, numSamples);
}

void BiquadFilter::process(int channel, const float* input, float* output, int numSamples) noexcept
{
    // The index is not checked: channel must be 0 or 1.
    auto& bq = biquads[static_cast<size_t>(channel)];
    for (int i = 0; i < numSamples; ++i)
        output[i] = bq.processSample(input[i]);
}

namespace
{
/** `stages` sections in series over a run of both channels, the samples widened to double (each
    section's output narrowed to float and widened again, as between two process calls). The
    sections' recurrences are independent from one sample to the next, so the processor overlaps
    them; their history stays in registers for the run, left and right side by side. */
#if defined(__SSE2__)
template <int stages> void runSections(RBJBiquad* const* left, RBJBiquad* const* right, double (*x)[2], int n) noexcept
{
    // The low lane holds the left channel and the high lane the right; _mm_set_pd takes the high
    // lane first, hence r before l below.
    __m128d b0[stages], b1[stages], b2[stages], a1[stages], a2[stages];
    __m128d x1[stages], x2[stages], y1[stages], y2[stages];
    for (int k = 0; k < stages; ++k)
    {
        const RBJBiquad &l = *left[k], &r = *right[k];
        b0[k] = _mm_set_pd(r.b0, l.b0), b1[k] = _mm_set_pd(r.b1, l.b1), b2[k] = _mm_set_pd(r.b2, l.b2);
        a1[k] = _mm_set_pd(r.a1, l.a1), a2[k] = _mm_set_pd(r.a2, l.a2);
        x1[k] = _mm_set_pd(r.x1, l.x1), x2[k] = _mm_set_pd(r.x2, l.x2);
        y1[k] = _mm_set_pd(r.y1, l.y1), y2[k] = _mm_set_pd(r.y2, l.y2);
    }
    for (int i = 0; i < n; ++i)
    {
        __m128d v = _mm_loadu_pd(x[i]);
        for (int k = 0; k < stages; ++k)
        {
            // Terms are added and subtracted in the same order as in RBJBiquad::processSample;
            // regrouping them would change the rounding and lose the bit-exact match.
            __m128d y = _mm_add_pd(_mm_mul_pd(b0[k], v), _mm_mul_pd(b1[k], x1[k]));
            y = _mm_add_pd(y, _mm_mul_pd(b2[k], x2[k]));
            y = _mm_sub_pd(y, _mm_mul_pd(a1[k], y1[k]));
            y = _mm_sub_pd(y, _mm_mul_pd(a2[k], y2[k]));
            // Older values move before newer ones overwrite them. y1 keeps the full double result;
            // the narrowing to float below affects just what the next section receives.
            x2[k] = x1[k], x1[k] = v, y2[k] = y1[k], y1[k] = y;
            v = _mm_cvtps_pd(_mm_cvtpd_ps(y));
        }
        _mm_storeu_pd(x[i], v);
    }
    for (int k = 0; k < stages; ++k)
    {
        RBJBiquad &l = *left[k], &r = *right[k];
        _mm_storel_pd(&l.x1, x1[k]), _mm_storeh_pd(&r.x1, x1[k]);
        _mm_storel_pd(&l.x2, x2[k]), _mm_storeh_pd(&r.x2, x2[k]);
        _mm_storel_pd(&l.y1, y1[k]), _mm_storeh_pd(&r.y1, y1[k]);
        _mm_storel_pd(&l.y2, y2[k]), _mm_storeh_pd(&r.y2, y2[k]);
    }
}
#else
template <int stages> void runSections(RBJBiquad* const* left, RBJBiquad* const* right, double (*x)[2], int n) noexcept
{
    // Works on local copies, so the sections see their new history when the run is stored back at
    // the end.
    RBJBiquad l[stages], r[stages];
    for (int k = 0; k < stages; ++k)
        l[k] = *left[k], r[k] = *right[k];
    const auto step = [](RBJBiquad& b, double in) noexcept
    {
        const double y = b.b0 * in + b.b1 * b.x1 + b.b2 * b.x2 - b.a1 * b.y1 - b.a2 * b.y2;
        b.x2 = b.x1;
        b.x1 = in;
        b.y2 = b.y1;
        b.y1 = y;
        return static_cast<double>(static_cast<float>(y));
    };
    for (int i = 0; i < n; ++i)
    {
        double vl = x[i][0], vr = x[i][1];
        for (int k = 0; k < stages; ++k)
        {
            vl = step(l[k], vl);
            vr = step(r[k], vr);
        }
        x[i][0] = vl;
        x[i][1] = vr;
    }
    for (int k = 0; k < stages; ++k)
        *left[k] = l[k], *right[k] = r[k];
}
#endif
} // namespace

// Each run passes through the filters in list order, and every section's history is stored back
// before the next run, so the chunk size does not affect the result. The filters must be distinct
// objects: two entries sharing one section in a group would both start from the same old history.
void BiquadFilter::processSeries(BiquadFilter* const* filters, int count, int numSamples,
                                 float* const* channels) noexcept
{
    // Two sections at a time: more would not leave their coefficients and history in registers.
    constexpr int run = 64, group = 2;
    alignas(16) double x[run][2];
    RBJBiquad* left[group];
    RBJBiquad* right[group];
    // 200 samples are taken as runs of 64, 64, 64 and 8.
    for (int start = 0; start < numSamples; start += run)
    {
        const int n = std::min(run, numSamples - start);
        for (int i = 0; i < n; ++i)
            x[i][0] = channels[0][start + i], x[i][1] = channels[1][start + i];
        // Five filters go as two pairs and then a single one; the remainder runs one section at a
        // time.
        for (int k = 0; k < count; k += group)
        {
            const int m = std::min(group, count - k);
            for (int j = 0; j < m; ++j)
                left[j] = &filters[k + j]->biquads[0], right[j] = &filters[k + j]->biquads[1];
            if (m == group)
                runSections<group>(left, right, x, n);
            else
                for (int j = 0; j < m; ++j)
                    runSections<1>(left + j, right + j, x, n);
        }
        // This narrowing loses nothing, because the last section has already rounded its output to
        // float.
        for (int i = 0; i < n; ++i)
            channels[0][start + i] = static_cast<float>(x[i][0]), channels[1][start + i] = static_cast<float>(x[i][1]);
    }
}

// w is in radians per sample, so π is half the sample rate. At w = 0 both delays are 1 and the
// result is the DC gain, (b0 + b1 + b2) / (1 + a1 + a2), in decibels with a floor of -100.
float BiquadFilter::magnitudeResponse(float w) const noexcept
{
    const auto& bq = biquads[0];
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
    // Clears the history and keeps the coefficients, so the filter can go on without another
    // prepare.
    for (auto& bq : biquads)
        bq.y1 = bq.y2 = bq.x1 = bq.x2 = 0.0;
}
