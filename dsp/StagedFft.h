#pragma once
// A power-of-two complex transform on split real and imaginary arrays, run one slice of one pass
// at a time, so that a large transform can be spread over many audio blocks.
//
// The forward transform (decimation in frequency) leaves its bins in bit-reversed order and the
// inverse (decimation in time) takes them in that order: a convolution multiplies bin by bin and
// never needs the natural order, so no reordering pass is spent. Neither direction scales.
//
//   forward passes, span N/2 ... 1:  natural order  -> bit-reversed bins
//   inverse passes, span 1 ... N/2:  bit-reversed bins -> natural order (times N)
//
// Threads: the constructor allocates (prepare time); the passes only read the tables (audio thread).

#include <vector>

class StagedFft
{
public:
    explicit StagedFft(int size);

    int getSize() const noexcept { return size; }
    int getNumPasses() const noexcept { return numPasses; }
    /** Butterflies in every pass: half the size. */
    int getButterfliesPerPass() const noexcept { return size / 2; }

    /** Butterflies [first, last) of forward pass `pass` (0 first). */
    void forwardPass(int pass, int first, int last, float* re, float* im) const noexcept;
    /** Butterflies [first, last) of inverse pass `pass` (0 first). */
    void inversePass(int pass, int first, int last, float* re, float* im) const noexcept;

    void forward(float* re, float* im) const noexcept;
    void inverse(float* re, float* im) const noexcept;

    /** Where the mirror bin (N − k) of the bin at bit-reversed position p lies: blocks
        [2^j, 2^(j+1)) of the bit-reversed order are their own mirrors, reversed. */
    static int mirrorOf(int position) noexcept;

private:
    int spanOfForwardPass(int pass) const noexcept { return size >> (pass + 1); }

    int size, numPasses;
    /** exp(-2 pi i j / 2s) for j < s, for each span s, at offset s - 1. */
    std::vector<float> twiddleRe, twiddleIm;
};
