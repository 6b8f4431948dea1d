/*
 * Computes an in-place complex FFT on separate real and imaginary arrays, one pass at a time. A
 * pass can be run in slices of butterflies, which lets a caller spread a transform over several
 * calls; slices of one pass touch different elements, but the whole pass must be done before the
 * next begins. The forward transform leaves its bins in bit-reversed order and the inverse expects
 * them so, which saves the reordering. Neither scales, so a round trip multiplies the data by
 * size.
 */
#include "dsp/StagedFft.h"
#include <algorithm>
#include <cmath>

// n must be a power of two.
StagedFft::StagedFft(int n) : size(n), numPasses(0)
{
    while ((1 << numPasses) < size)
        ++numPasses;
    // The spans 1, 2, 4 up to size / 2 need size - 1 factors together, and those of a span start
    // at index span - 1. For size 8 they sit at 0, 1 to 2 and 3 to 6.
    twiddleRe.resize(static_cast<size_t>(std::max(1, size - 1)));
    twiddleIm.resize(twiddleRe.size());
    for (int span = 1; span < size; span *= 2)
        for (int j = 0; j < span; ++j)
        {
            const double angle = -M_PI * j / span;
            twiddleRe[static_cast<size_t>(span - 1 + j)] = static_cast<float>(std::cos(angle));
            twiddleIm[static_cast<size_t>(span - 1 + j)] = static_cast<float>(std::sin(angle));
        }
}

namespace
{
/** Calls butterflies(offsetOfGroup, firstJ, lastJ) for the butterflies [first, last) of a pass
    whose groups hold `span` butterflies each. */
template <typename Butterflies>
void forEachGroupSlice(int span, int first, int last, Butterflies&& butterflies) noexcept
{
    // With span 4, the slice [2, 7) becomes j 2 to 3 in the group at offset 0, then j 0 to 2 in
    // the group at offset 8.
    for (int b = first; b < last;)
    {
        const int group = b / span, j = b - group * span;
        const int end = std::min(span, j + (last - b));
        butterflies(group * 2 * span, j, end);
        b += end - j;
    }
}
} // namespace

void StagedFft::forwardPass(int pass, int first, int last, float* re, float* im) const noexcept
{
    const int span = spanOfForwardPass(pass);
    const float* __restrict wr = twiddleRe.data() + span - 1;
    const float* __restrict wi = twiddleIm.data() + span - 1;
    forEachGroupSlice(span, first, last, [&](int offset, int j0, int j1) {
        float* __restrict r0 = re + offset;
        float* __restrict i0 = im + offset;
        float* __restrict r1 = r0 + span;
        float* __restrict i1 = i0 + span;
        for (int j = j0; j < j1; ++j)
        {
            // The differences are taken before r0 and i0 are overwritten with the sums.
            const float dr = r0[j] - r1[j], di = i0[j] - i1[j];
            r0[j] += r1[j];
            i0[j] += i1[j];
            r1[j] = dr * wr[j] - di * wi[j];
            i1[j] = dr * wi[j] + di * wr[j];
        }
    });
}

void StagedFft::inversePass(int pass, int first, int last, float* re, float* im) const noexcept
{
    // Spans grow from 1 upwards, undoing the forward passes in reverse order.
    const int span = 1 << pass;
    const float* __restrict wr = twiddleRe.data() + span - 1;
    const float* __restrict wi = twiddleIm.data() + span - 1;
    forEachGroupSlice(span, first, last, [&](int offset, int j0, int j1) {
        float* __restrict r0 = re + offset;
        float* __restrict i0 = im + offset;
        float* __restrict r1 = r0 + span;
        float* __restrict i1 = i0 + span;
        for (int j = j0; j < j1; ++j)
        {
            // The conjugate twiddle: the inverse turns the other way.
            const float cr = r1[j] * wr[j] + i1[j] * wi[j], ci = i1[j] * wr[j] - r1[j] * wi[j];
            r1[j] = r0[j] - cr;
            i1[j] = i0[j] - ci;
            r0[j] += cr;
            i0[j] += ci;
        }
    });
}

void StagedFft::forward(float* re, float* im) const noexcept
{
    for (int pass = 0; pass < numPasses; ++pass)
        forwardPass(pass, 0, getButterfliesPerPass(), re, im);
}

void StagedFft::inverse(float* re, float* im) const noexcept
{
    for (int pass = 0; pass < numPasses; ++pass)
        inversePass(pass, 0, getButterfliesPerPass(), re, im);
}

// Finds where the bin of the opposite frequency sits in the bit-reversed order. Positions 0 and 1
// hold DC and the half-rate bin, which mirror themselves; beyond them each power-of-two block is
// mirrored end to end, so position 5 in block 4 gives 12 - 1 - 5 = 6.
int StagedFft::mirrorOf(int position) noexcept
{
    if (position < 2)
        return position;
    int block = 1;
    while (block * 2 <= position)
        block *= 2;
    return 3 * block - 1 - position;
}
