#pragma once
// The digital side of the Butterworth designs: pole/zero layouts, a cascade of second-order
// sections normalised at a reference frequency, its complex response (the EQ display draws from
// it) and direct-form-II processing. All storage is fixed: a design allocates nothing, so it can
// run for every sample of a glide on the audio thread. Design arithmetic and state are double.

#include <algorithm>
#include <array>
#include <complex>
#include <cstring>
#include <limits>

namespace Dsp
{
using complex_t = std::complex<double>;

inline const complex_t infinity() noexcept
{
    return { std::numeric_limits<double>::infinity(), 0.0 };
}
inline bool isInfinite(const complex_t& c) noexcept
{
    return std::isinf(c.real()) || std::isinf(c.imag());
}

/** A conjugate pair of poles and of zeros, or one real pole with one real zero (second entries 0). */
struct PoleZeroPair
{
    complex_t poles[2];
    complex_t zeros[2];

    bool isSinglePole() const noexcept { return poles[1] == complex_t() && zeros[1] == complex_t(); }
};

/** Poles and zeros over storage that the design holds; additions beyond the capacity are dropped. */
class LayoutBase
{
public:
    LayoutBase(PoleZeroPair* storage, int capacityInPoles) noexcept : pairs(storage), capacity(capacityInPoles) {}

    void reset() noexcept { numPoles = 0; }
    int getNumPoles() const noexcept { return numPoles; }
    const PoleZeroPair& operator[](int pairIndex) const noexcept { return pairs[pairIndex]; }

    /** One real pole with its real zero. */
    void add(const complex_t& pole, const complex_t& zero) noexcept;
    /** A pole and a zero with their conjugates. */
    void addPoleZeroConjugatePairs(const complex_t& pole, const complex_t& zero) noexcept;
    /** Two poles and two zeros as they are. */
    void add(const complex_t& pole1, const complex_t& pole2, const complex_t& zero1, const complex_t& zero2) noexcept;

    double normalW = 0.0;
    double normalGain = 1.0;

private:
    PoleZeroPair* pairs;
    int capacity;
    int numPoles = 0;
};

template <int CapacityInPoles> class Layout
{
public:
    LayoutBase& get() noexcept { return layout; }

private:
    std::array<PoleZeroPair, (CapacityInPoles + 1) / 2> storage {};
    LayoutBase layout { storage.data(), CapacityInPoles };
};

/** H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2); a0 = 1 after every design. */
struct Stage
{
    double a0 = 1, a1 = 0, a2 = 0, b1 = 0, b2 = 0, b0 = 0;
};

/** The state of one stage: the intermediate values of the last two samples. */
struct DirectFormII
{
    double u1 = 0.0, u2 = 0.0;
};

/** One channel's state: an offset that alternates ±1e-8 (so that silence never decays into
    denormals) and one state per stage of the capacity. Survives re-designs. */
template <int MaxStages> struct ChannelState
{
    double antiDenormal = 1e-8;
    std::array<DirectFormII, MaxStages> stages {};

    void reset() noexcept { stages.fill({}); }
};

class Cascade
{
public:
    Cascade(Stage* storage, int capacityInStages) noexcept : stages(storage), capacity(capacityInStages) {}

    /** Stages from a digital layout, normalised to its gain at its frequency; the factor is spread
        evenly over the stages' numerators. */
    void setLayout(const LayoutBase& layout) noexcept;
    /** The response at f cycles per sample. */
    complex_t response(double f) const noexcept;

    /** As processSample on each sample in turn, to the bit, but stages in pairs over short runs:
        each stage's recurrence then stays in registers instead of passing through its state. */
    template <class Sample, int MaxStages>
    void process(int numSamples, Sample* samples, ChannelState<MaxStages>& state) const noexcept
    {
        processChannels<1>(numSamples, &samples, &state);
    }

    /** The same on C channels side by side: their recurrences are independent, so the processor
        overlaps them where one channel alone waits on its own. */
    template <int C, class Sample, int MaxStages>
    void processChannels(int numSamples, Sample* const* channels, ChannelState<MaxStages>* states,
                         int offset = 0) const noexcept
    {
        static_assert(C == 1 || C == 2, "one or two channels side by side");
        constexpr int run = 64;
        double x[run][C];
        for (int start = 0; start < numSamples; start += run)
        {
            const int n = std::min(run, numSamples - start);
            for (int c = 0; c < C; ++c)
                for (int j = 0; j < n; ++j)
                    x[j][c] = static_cast<double>(channels[c][offset + start + j]);
            processRun<C>(n, x, states);
            for (int c = 0; c < C; ++c)
                for (int j = 0; j < n; ++j)
                    channels[c][offset + start + j] = static_cast<Sample>(x[j][c]);
        }
    }

    template <class Sample, int MaxStages>
    Sample processSample(Sample input, ChannelState<MaxStages>& state) const noexcept
    {
        state.antiDenormal = -state.antiDenormal;
        double x = static_cast<double>(input);
        for (int i = 0; i < numStages; ++i)
        {
            auto& d = state.stages[static_cast<size_t>(i)];
            x = i == 0 ? tick<true>(stages[i], d.u1, d.u2, x, state.antiDenormal)
                       : tick<false>(stages[i], d.u1, d.u2, x, 0.0);
        }
        return static_cast<Sample>(x);
    }

    int getNumStages() const noexcept { return numStages; }
    const Stage& operator[](int i) const noexcept { return stages[i]; }
    double getStageScale() const noexcept { return stageScale; }

private:
    /** The C channels' values at one sample, side by side: two channels' recurrences fill one SSE
        register, so every operation serves both, with each lane's sums the same as alone. */
    template <int C> struct Lanes
    {
        using type = double;
    };

    template <int C, int MaxStages, int Run>
    void processRun(int n, double (&x)[Run][C], ChannelState<MaxStages>* states) const noexcept
    {
        // The first stage adds an offset that alternates once a sample, with or without stages.
        double offsets[Run][C];
        for (int c = 0; c < C; ++c)
        {
            double antiDenormal = states[c].antiDenormal;
            for (int j = 0; j < n; ++j)
                offsets[j][c] = antiDenormal = -antiDenormal;
            states[c].antiDenormal = antiDenormal;
        }
        int i = 0;
        for (; i + 1 < numStages; i += 2)
            runPair<2>(i, n, x, states, offsets);
        if (i < numStages)
            runPair<1>(i, n, x, states, offsets);
    }

    /** Stages run in pairs: each stage's recurrence waits on its own last sample, so the second
        of a pair works a sample behind the first, and both chains are in flight together (wider
        groups measured no faster). Width 1 runs the last stage of an odd count alone. The same
        sums as a stage at a time, to the bit. */
    template <int Width, int C, int MaxStages, int Run>
    void runPair(int i, int n, double (&x)[Run][C], ChannelState<MaxStages>* states,
                 const double (&offsets)[Run][C]) const noexcept
    {
        using L = typename Lanes<C>::type;
        const auto load = [](const double* from)
        {
            L lanes;
            std::memcpy(&lanes, from, sizeof lanes);
            return lanes;
        };
        L u1[Width], u2[Width];
        for (int k = 0; k < Width; ++k)
        {
            u1[k] = gather<C>(states, i + k, &DirectFormII::u1);
            u2[k] = gather<C>(states, i + k, &DirectFormII::u2);
        }
        // The coefficients in locals, each in both lanes: read through the pointer they would be
        // loaded again after every store to x, which may alias them as far as the compiler knows.
        const LaneStage<C> s0(stages[i]), s1(stages[i + Width - 1]);
        const bool first = i == 0;
        auto lead = [&](int j)
        {
            const L in = load(x[j]);
            const L out =
                first ? tick<true>(s0, u1[0], u2[0], in, load(offsets[j])) : tick<false>(s0, u1[0], u2[0], in, L {});
            std::memcpy(x[j], &out, sizeof out);
        };
        auto follow = [&](int j)
        {
            const L out = tick<false>(s1, u1[Width - 1], u2[Width - 1], load(x[j]), L {});
            std::memcpy(x[j], &out, sizeof out);
        };
        lead(0);
        for (int j = 1; j < n; ++j)
        {
            lead(j);
            if constexpr (Width == 2)
                follow(j - 1);
        }
        if constexpr (Width == 2)
            follow(n - 1);
        for (int k = 0; k < Width; ++k)
        {
            scatter<C>(u1[k], states, i + k, &DirectFormII::u1);
            scatter<C>(u2[k], states, i + k, &DirectFormII::u2);
        }
    }

    /** One value in every lane. */
    template <int C> static typename Lanes<C>::type splat(double v) noexcept
    {
        if constexpr (C == 1)
            return v;
        else
            return typename Lanes<C>::type { v, v };
    }

    /** One state value of a stage from every channel's state, in lanes, and back. */
    template <int C, int MaxStages>
    static typename Lanes<C>::type gather(const ChannelState<MaxStages>* states, int stage,
                                          double DirectFormII::*value) noexcept
    {
        const auto at = [&](int c) { return states[c].stages[static_cast<size_t>(stage)].*value; };
        if constexpr (C == 1)
            return at(0);
        else
            return typename Lanes<C>::type { at(0), at(1) };
    }

    template <int C, int MaxStages>
    static void scatter(typename Lanes<C>::type lanes, ChannelState<MaxStages>* states, int stage,
                        double DirectFormII::*value) noexcept
    {
        const auto at = [&](int c) -> double& { return states[c].stages[static_cast<size_t>(stage)].*value; };
        if constexpr (C == 1)
            at(0) = lanes;
        else
        {
            at(0) = lanes[0];
            at(1) = lanes[1];
        }
    }

    /** A stage's coefficients, each in every lane. */
    template <int C> struct LaneStage
    {
        explicit LaneStage(const Stage& s) noexcept
            : a1(splat<C>(s.a1)), a2(splat<C>(s.a2)), b0(splat<C>(s.b0)), b1(splat<C>(s.b1)), b2(splat<C>(s.b2))
        {
        }
        typename Lanes<C>::type a1, a2, b0, b1, b2;
    };

    /** One stage's recurrence on one sample (of every lane). Only the first stage adds the offset:
        one add fewer on every later stage's chain from sample to sample. */
    template <bool WithOffset, class S, class L> static L tick(const S& s, L& u1, L& u2, L x, L offset) noexcept
    {
        const L u = WithOffset ? x - s.a1 * u1 - s.a2 * u2 + offset : x - s.a1 * u1 - s.a2 * u2;
        const L y = s.b0 * u + s.b1 * u1 + s.b2 * u2;
        u2 = u1;
        u1 = u;
        return y;
    }

    Stage* stages;
    int capacity;
    int numStages = 0;
    double stageScale = 1.0;
};

template <> struct Cascade::Lanes<2>
{
    typedef double type __attribute__((vector_size(16)));
};

template <int CapacityInStages> class CascadeStages
{
public:
    Cascade& get() noexcept { return cascade; }
    const Cascade& get() const noexcept { return cascade; }

private:
    std::array<Stage, CapacityInStages> storage {};
    Cascade cascade { storage.data(), CapacityInStages };
};
} // namespace Dsp
