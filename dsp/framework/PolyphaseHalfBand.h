#pragma once
// One 2x stage of the oversampler: JUCE's half-band polyphase IIR filters (two chains of
// first-order allpasses, the direct and the delayed path), designed as JUCE designs them and with
// its sums, to the bit, but stepped side by side: the four chains of a stereo sample (left and
// right, direct and delayed) are one register of four floats, each with its own coefficients. JUCE
// steps one chain at a time, each allpass's state through memory. Up makes 2n samples of n; down
// makes n of 2n. A mono call leaves the right channel's state as it is; after every call states
// within 1e-8 of zero are zeroed, as JUCE does.
//
// Threads: built off the audio thread; up, down and reset on the audio thread, allocating nothing.

#include <vector>

class PolyphaseHalfBand
{
public:
    /** Transition widths (normalised) and stopband levels (dB) of the two directions. */
    PolyphaseHalfBand(float transitionUp, float stopbandUp, float transitionDown, float stopbandDown);

    /** n samples of 1 or 2 channels into 2n of each. */
    void up(const float* const* in, float* const* out, int numChannels, int n) noexcept;
    /** 2n samples of 1 or 2 channels into n of each; out may not be in. */
    void down(const float* const* in, float* const* out, int numChannels, int n) noexcept;
    void reset() noexcept;

    /** Four floats: left direct, right direct, left delayed, right delayed. */
    typedef float Lanes __attribute__((vector_size(16)));

    /** One direction's allpasses: step k of each path in one set of lanes; the direct path may
        have one step more, whose delayed lanes pass their input through. */
    struct Paths
    {
        Paths(float transition, float stopband);
        int direct = 0, delayed = 0;
        std::vector<Lanes> alpha, state;
        /** The down direction's last delayed output, left and right. */
        float delay[2] = { 0.0f, 0.0f };
    };

    using Run = void (*)(Paths&, const float* const* in, float* const* out, int numChannels, int n) noexcept;

private:
    Paths upPaths, downPaths;
    /** The steps for these paths' sizes. */
    Run upRun, downRun;
};
