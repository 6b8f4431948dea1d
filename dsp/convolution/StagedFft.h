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
// Threads: the constructor allocates (prepare time); the stages only read the tables (audio thread).
// Sizes of 8 and more.

#include <vector>

class StagedFft
{
public:
    explicit StagedFft(int size);

    int getSize() const noexcept { return size; }
    /** Stages in each direction: passes of span 8 and more two at a time (radix 4; one alone
        when their number is odd), then the last three passes together (spans 4, 2 and 1 within
        each run of eight values). The inverse runs them in reverse. */
    int getNumStages() const noexcept { return static_cast<int>(stages.size()); }
    /** The work units of a stage that one slice may cover (butterflies, quads or runs of eight),
        and the passes' work that each unit stands for, in butterflies. */
    int getStageLength(int stage, bool inverse) const noexcept;
    float getUnitCost(int stage, bool inverse) const noexcept;

    /** The values that each unit of a stage combines lie within aligned runs of this many. */
    int getGroupSize(int stage, bool inverse) const noexcept;

    /** Units [first, last) of forward stage `stage` (0 first). */
    void forwardStage(int stage, int first, int last, float* re, float* im) const noexcept;
    /** Units [first, last) of inverse stage `stage` (0 first). */
    void inverseStage(int stage, int first, int last, float* re, float* im) const noexcept;

    /** Stages [firstStage, endStage) of one direction on the values [first, first + count) alone: the
        same butterflies as those stages' slices, done while the run stays in the cache. The run is
        aligned and holds whole groups of each of those stages. */
    void runStages(bool inverse, int firstStage, int endStage, int first, int count, float* re,
                   float* im) const noexcept;

    void forward(float* re, float* im) const noexcept;
    void inverse(float* re, float* im) const noexcept;

    /** Where the mirror bin (N − k) of the bin at bit-reversed position p lies: blocks
        [2^j, 2^(j+1)) of the bit-reversed order are their own mirrors, reversed. */
    static int mirrorOf(int position) noexcept;

private:
    enum class Radix
    {
        two,
        four,
        eight
    };
    struct Stage
    {
        Radix radix;
        /** The span of the pass, or of the second of the two passes for radix 4. */
        int span;
    };
    const Stage& stageOf(int stage, bool inverse) const noexcept;
    void forwardPass(int span, int first, int last, float* re, float* im) const noexcept;
    void inversePass(int span, int first, int last, float* re, float* im) const noexcept;
    void forwardQuads(int quarter, int first, int last, float* re, float* im) const noexcept;
    void inverseQuads(int quarter, int first, int last, float* re, float* im) const noexcept;

    int size, numPasses;
    std::vector<Stage> stages;
    /** exp(-2 pi i j / 2s) for j < s, for each span s, at offset s - 1. */
    std::vector<float> twiddleRe, twiddleIm;
    /** exp(-2 pi i 3j / 4q) for j < q, for each quarter q of a radix-4 stage, at offset q - 1. */
    std::vector<float> tripleRe, tripleIm;
};
