#include "dsp/convolution/StagedFft.h"
#include <algorithm>
#include <cmath>

StagedFft::StagedFft(int n) : size(n), numPasses(0)
{
    while ((1 << numPasses) < size)
        ++numPasses;
    twiddleRe.resize(static_cast<size_t>(std::max(1, size - 1)));
    twiddleIm.resize(twiddleRe.size());
    for (int span = 1; span < size; span *= 2)
        for (int j = 0; j < span; ++j)
        {
            const double angle = -M_PI * j / span;
            twiddleRe[static_cast<size_t>(span - 1 + j)] = static_cast<float>(std::cos(angle));
            twiddleIm[static_cast<size_t>(span - 1 + j)] = static_cast<float>(std::sin(angle));
        }
    tripleRe.resize(twiddleRe.size());
    tripleIm.resize(twiddleRe.size());
    for (int quarter = 1; quarter < size; quarter *= 2)
        for (int j = 0; j < quarter; ++j)
        {
            const double angle = -2.0 * M_PI * 3 * j / (4 * quarter);
            tripleRe[static_cast<size_t>(quarter - 1 + j)] = static_cast<float>(std::cos(angle));
            tripleIm[static_cast<size_t>(quarter - 1 + j)] = static_cast<float>(std::sin(angle));
        }
    int passesAboveEight = std::max(0, numPasses - 3);
    int span = size / 2;
    if (passesAboveEight % 2 == 1)
    {
        stages.push_back({ Radix::two, span });
        span /= 2;
        --passesAboveEight;
    }
    for (; passesAboveEight > 0; passesAboveEight -= 2, span /= 4)
        stages.push_back({ Radix::four, span / 2 });
    stages.push_back({ Radix::eight, 1 });
}

namespace
{
/** Calls butterflies(offsetOfGroup, firstJ, lastJ) for the butterflies [first, last) of a pass
    whose groups hold `span` butterflies each. */
template <typename Butterflies>
void forEachGroupSlice(int span, int first, int last, Butterflies&& butterflies) noexcept
{
    for (int b = first; b < last;)
    {
        const int group = b / span, j = b - group * span;
        const int end = std::min(span, j + (last - b));
        butterflies(group * 2 * span, j, end);
        b += end - j;
    }
}

// The kernels take every array as a restricted parameter of their own, so that the compiler may run
// them on vectors.

void forwardPair(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 const float* __restrict wr, const float* __restrict wi, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const float dr = r0[j] - r1[j], di = i0[j] - i1[j];
        r0[j] += r1[j];
        i0[j] += i1[j];
        r1[j] = dr * wr[j] - di * wi[j];
        i1[j] = dr * wi[j] + di * wr[j];
    }
}

void inversePair(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 const float* __restrict wr, const float* __restrict wi, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        // The conjugate twiddle: the inverse turns the other way.
        const float cr = r1[j] * wr[j] + i1[j] * wi[j], ci = i1[j] * wr[j] - r1[j] * wi[j];
        r1[j] = r0[j] - cr;
        i1[j] = i0[j] - ci;
        r0[j] += cr;
        i0[j] += ci;
    }
}

struct Twiddles
{
    const float *w1r, *w1i, *w2r, *w2i, *w3r, *w3i;
    Twiddles from(int j) const noexcept { return { w1r + j, w1i + j, w2r + j, w2i + j, w3r + j, w3i + j }; }
};

// Radix 4 is two radix-2 passes (spans 2q, then q) in one sweep. With W = exp(-2 pi i / 4q), for
// the values x0..x3 at j, j + q, j + 2q, j + 3q of each group of 4q:
//   y0 = (x0 + x2) + (x1 + x3)            y1 = ((x0 + x2) - (x1 + x3)) W^2j
//   y2 = ((x0 - x2) - i (x1 - x3)) W^j    y3 = ((x0 - x2) + i (x1 - x3)) W^3j
void forwardQuad(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3, Twiddles w,
                 int n) noexcept
{
    const float* __restrict w1r = w.w1r;
    const float* __restrict w1i = w.w1i;
    const float* __restrict w2r = w.w2r;
    const float* __restrict w2i = w.w2i;
    const float* __restrict w3r = w.w3r;
    const float* __restrict w3i = w.w3i;
    for (int j = 0; j < n; ++j)
    {
        const float sr = r0[j] + r2[j], si = i0[j] + i2[j], dr = r0[j] - r2[j], di = i0[j] - i2[j];
        const float tr = r1[j] + r3[j], ti = i1[j] + i3[j], er = r1[j] - r3[j], ei = i1[j] - i3[j];
        r0[j] = sr + tr;
        i0[j] = si + ti;
        const float ar = sr - tr, ai = si - ti;
        r1[j] = ar * w2r[j] - ai * w2i[j];
        i1[j] = ar * w2i[j] + ai * w2r[j];
        const float br = dr + ei, bi = di - er; // (x0 - x2) - i (x1 - x3)
        r2[j] = br * w1r[j] - bi * w1i[j];
        i2[j] = br * w1i[j] + bi * w1r[j];
        const float cr = dr - ei, ci = di + er; // (x0 - x2) + i (x1 - x3)
        r3[j] = cr * w3r[j] - ci * w3i[j];
        i3[j] = cr * w3i[j] + ci * w3r[j];
    }
}

// The inverse of the above with conjugate twiddles: b1 = y1 W*^2j, b2 = y2 W*^j, b3 = y3 W*^3j;
//   x0 = y0 + b1 + (b2 + b3)   x2 = y0 + b1 - (b2 + b3)
//   x1 = y0 - b1 + i (b2 - b3) x3 = y0 - b1 - i (b2 - b3)
void inverseQuad(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3, Twiddles w,
                 int n) noexcept
{
    const float* __restrict w1r = w.w1r;
    const float* __restrict w1i = w.w1i;
    const float* __restrict w2r = w.w2r;
    const float* __restrict w2i = w.w2i;
    const float* __restrict w3r = w.w3r;
    const float* __restrict w3i = w.w3i;
    for (int j = 0; j < n; ++j)
    {
        const float b1r = r1[j] * w2r[j] + i1[j] * w2i[j], b1i = i1[j] * w2r[j] - r1[j] * w2i[j];
        const float b2r = r2[j] * w1r[j] + i2[j] * w1i[j], b2i = i2[j] * w1r[j] - r2[j] * w1i[j];
        const float b3r = r3[j] * w3r[j] + i3[j] * w3i[j], b3i = i3[j] * w3r[j] - r3[j] * w3i[j];
        const float ar = r0[j] + b1r, ai = i0[j] + b1i, cr = r0[j] - b1r, ci = i0[j] - b1i;
        const float sr = b2r + b3r, si = b2i + b3i, dr = b2r - b3r, di = b2i - b3i;
        r0[j] = ar + sr;
        i0[j] = ai + si;
        r2[j] = ar - sr;
        i2[j] = ai - si;
        r1[j] = cr - di; // plus i (b2 - b3)
        i1[j] = ci + dr;
        r3[j] = cr + di;
        i3[j] = ci - dr;
    }
}
} // namespace

void StagedFft::forwardPass(int span, int first, int last, float* re, float* im) const noexcept
{
    const float* wr = twiddleRe.data() + span - 1;
    const float* wi = twiddleIm.data() + span - 1;
    forEachGroupSlice(span, first, last,
                      [&](int offset, int j0, int j1)
                      {
                          forwardPair(re + offset + j0, im + offset + j0, re + offset + span + j0,
                                      im + offset + span + j0, wr + j0, wi + j0, j1 - j0);
                      });
}

void StagedFft::inversePass(int span, int first, int last, float* re, float* im) const noexcept
{
    const float* wr = twiddleRe.data() + span - 1;
    const float* wi = twiddleIm.data() + span - 1;
    forEachGroupSlice(span, first, last,
                      [&](int offset, int j0, int j1)
                      {
                          inversePair(re + offset + j0, im + offset + j0, re + offset + span + j0,
                                      im + offset + span + j0, wr + j0, wi + j0, j1 - j0);
                      });
}

namespace
{
constexpr float root = 0.70710678118654752f;

/** Spans 4, 2 and 1 of the forward transform on eight values. */
void forwardEight(float* __restrict r, float* __restrict i) noexcept
{
    float ar[8], ai[8];
    for (int j = 0; j < 4; ++j)
    {
        ar[j] = r[j] + r[j + 4];
        ai[j] = i[j] + i[j + 4];
        ar[j + 4] = r[j] - r[j + 4];
        ai[j + 4] = i[j] - i[j + 4];
    }
    // times exp(-2 pi i j / 8) for j = 1, 2, 3
    float xr = ar[5], xi = ai[5];
    ar[5] = root * (xr + xi);
    ai[5] = root * (xi - xr);
    xr = ar[6], xi = ai[6];
    ar[6] = xi;
    ai[6] = -xr;
    xr = ar[7], xi = ai[7];
    ar[7] = root * (xi - xr);
    ai[7] = -root * (xr + xi);
    for (int o = 0; o < 8; o += 4)
    {
        const float br0 = ar[o] + ar[o + 2], bi0 = ai[o] + ai[o + 2];
        const float br2 = ar[o] - ar[o + 2], bi2 = ai[o] - ai[o + 2];
        const float br1 = ar[o + 1] + ar[o + 3], bi1 = ai[o + 1] + ai[o + 3];
        const float br3 = ai[o + 1] - ai[o + 3], bi3 = ar[o + 3] - ar[o + 1]; // times -i
        r[o] = br0 + br1;
        i[o] = bi0 + bi1;
        r[o + 1] = br0 - br1;
        i[o + 1] = bi0 - bi1;
        r[o + 2] = br2 + br3;
        i[o + 2] = bi2 + bi3;
        r[o + 3] = br2 - br3;
        i[o + 3] = bi2 - bi3;
    }
}

/** Spans 1, 2 and 4 of the inverse transform on eight values. */
void inverseEight(float* __restrict r, float* __restrict i) noexcept
{
    float ar[8], ai[8];
    for (int o = 0; o < 8; o += 4)
    {
        const float br0 = r[o] + r[o + 1], bi0 = i[o] + i[o + 1];
        const float br1 = r[o] - r[o + 1], bi1 = i[o] - i[o + 1];
        const float br2 = r[o + 2] + r[o + 3], bi2 = i[o + 2] + i[o + 3];
        const float dr = r[o + 2] - r[o + 3], di = i[o + 2] - i[o + 3];
        const float br3 = -di, bi3 = dr; // times i
        ar[o] = br0 + br2;
        ai[o] = bi0 + bi2;
        ar[o + 2] = br0 - br2;
        ai[o + 2] = bi0 - bi2;
        ar[o + 1] = br1 + br3;
        ai[o + 1] = bi1 + bi3;
        ar[o + 3] = br1 - br3;
        ai[o + 3] = bi1 - bi3;
    }
    // times exp(+2 pi i j / 8) for j = 1, 2, 3
    float xr = ar[5], xi = ai[5];
    ar[5] = root * (xr - xi);
    ai[5] = root * (xr + xi);
    xr = ar[6], xi = ai[6];
    ar[6] = -xi;
    ai[6] = xr;
    xr = ar[7], xi = ai[7];
    ar[7] = -root * (xr + xi);
    ai[7] = root * (xr - xi);
    for (int j = 0; j < 4; ++j)
    {
        r[j] = ar[j] + ar[j + 4];
        i[j] = ai[j] + ai[j + 4];
        r[j + 4] = ar[j] - ar[j + 4];
        i[j + 4] = ai[j] - ai[j + 4];
    }
}
} // namespace

const StagedFft::Stage& StagedFft::stageOf(int stage, bool inverse) const noexcept
{
    return stages[static_cast<size_t>(inverse ? getNumStages() - 1 - stage : stage)];
}

int StagedFft::getStageLength(int stage, bool inverse) const noexcept
{
    switch (stageOf(stage, inverse).radix)
    {
    case Radix::two:
        return size / 2;
    case Radix::four:
        return size / 4;
    case Radix::eight:
        return size / 8;
    }
    return 0;
}

int StagedFft::getGroupSize(int stage, bool inverse) const noexcept
{
    const auto& s = stageOf(stage, inverse);
    switch (s.radix)
    {
    case Radix::two:
        return 2 * s.span;
    case Radix::four:
        return 4 * s.span;
    case Radix::eight:
        return 8;
    }
    return 0;
}

float StagedFft::getUnitCost(int stage, bool inverse) const noexcept
{
    switch (stageOf(stage, inverse).radix)
    {
    case Radix::two:
        return 1.0f;
    case Radix::four:
        return 3.0f; // two passes' four butterflies, with one sweep of the memory
    case Radix::eight:
        return 8.0f; // three passes' twelve butterflies, few of them multiplying
    }
    return 0.0f;
}

void StagedFft::forwardStage(int stage, int first, int last, float* re, float* im) const noexcept
{
    const auto& s = stageOf(stage, false);
    if (s.radix == Radix::two)
        return forwardPass(s.span, first, last, re, im);
    if (s.radix == Radix::four)
        return forwardQuads(s.span, first, last, re, im);
    for (int g = first; g < last; ++g)
        forwardEight(re + 8 * g, im + 8 * g);
}

void StagedFft::inverseStage(int stage, int first, int last, float* re, float* im) const noexcept
{
    const auto& s = stageOf(stage, true);
    if (s.radix == Radix::two)
        return inversePass(s.span, first, last, re, im);
    if (s.radix == Radix::four)
        return inverseQuads(s.span, first, last, re, im);
    for (int g = first; g < last; ++g)
        inverseEight(re + 8 * g, im + 8 * g);
}

// Radix 4 is two radix-2 passes (spans 2q, then q) in one sweep. With W = exp(-2 pi i / 4q), for
// the values x0..x3 at j, j + q, j + 2q, j + 3q of each group of 4q:
//   y0 = (x0 + x2) + (x1 + x3)            y1 = ((x0 + x2) - (x1 + x3)) W^2j
//   y2 = ((x0 - x2) - i (x1 - x3)) W^j    y3 = ((x0 - x2) + i (x1 - x3)) W^3j
void StagedFft::forwardQuads(int q, int first, int last, float* re, float* im) const noexcept
{
    const Twiddles w { twiddleRe.data() + 2 * q - 1, twiddleIm.data() + 2 * q - 1, twiddleRe.data() + q - 1,
                       twiddleIm.data() + q - 1,     tripleRe.data() + q - 1,      tripleIm.data() + q - 1 };
    forEachGroupSlice(q, first, last,
                      [&](int half, int j0, int j1)
                      {
                          float* r = re + 2 * half + j0; // groups of 4q values
                          float* i = im + 2 * half + j0;
                          forwardQuad(r, i, r + q, i + q, r + 2 * q, i + 2 * q, r + 3 * q, i + 3 * q, w.from(j0),
                                      j1 - j0);
                      });
}

// The inverse of the above with conjugate twiddles: b1 = y1 W*^2j, b2 = y2 W*^j, b3 = y3 W*^3j;
//   x0 = y0 + b1 + (b2 + b3)   x2 = y0 + b1 - (b2 + b3)
//   x1 = y0 - b1 + i (b2 - b3) x3 = y0 - b1 - i (b2 - b3)
void StagedFft::inverseQuads(int q, int first, int last, float* re, float* im) const noexcept
{
    const Twiddles w { twiddleRe.data() + 2 * q - 1, twiddleIm.data() + 2 * q - 1, twiddleRe.data() + q - 1,
                       twiddleIm.data() + q - 1,     tripleRe.data() + q - 1,      tripleIm.data() + q - 1 };
    forEachGroupSlice(q, first, last,
                      [&](int half, int j0, int j1)
                      {
                          float* r = re + 2 * half + j0;
                          float* i = im + 2 * half + j0;
                          inverseQuad(r, i, r + q, i + q, r + 2 * q, i + 2 * q, r + 3 * q, i + 3 * q, w.from(j0),
                                      j1 - j0);
                      });
}

void StagedFft::runStages(bool inverse, int firstStage, int endStage, int first, int count, float* re,
                          float* im) const noexcept
{
    for (int stage = firstStage; stage < endStage; ++stage)
    {
        // A stage's units cover the values in order, a fixed number of values each.
        const int valuesPerUnit = size / getStageLength(stage, inverse);
        const int from = first / valuesPerUnit, to = (first + count) / valuesPerUnit;
        if (inverse)
            inverseStage(stage, from, to, re, im);
        else
            forwardStage(stage, from, to, re, im);
    }
}

void StagedFft::forward(float* re, float* im) const noexcept
{
    for (int stage = 0; stage < getNumStages(); ++stage)
        forwardStage(stage, 0, getStageLength(stage, false), re, im);
}

void StagedFft::inverse(float* re, float* im) const noexcept
{
    for (int stage = 0; stage < getNumStages(); ++stage)
        inverseStage(stage, 0, getStageLength(stage, true), re, im);
}

int StagedFft::mirrorOf(int position) noexcept
{
    if (position < 2)
        return position;
    int block = 1;
    while (block * 2 <= position)
        block *= 2;
    return 3 * block - 1 - position;
}
