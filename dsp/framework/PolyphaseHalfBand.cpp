#include "dsp/framework/PolyphaseHalfBand.h"
#include <juce_dsp/juce_dsp.h>
#include <map>
#include <mutex>

namespace
{
using Lanes = PolyphaseHalfBand::Lanes;
using Paths = PolyphaseHalfBand::Paths;

/** The allpass steps of one sample, the sizes known (Direct, Delayed) or read from the paths (0, 0):
    each step is JUCE's y = a·x + s, s = x − a·y in every lane. */
template <int Direct, int Delayed>
[[gnu::always_inline]] inline Lanes allpassSteps(const Paths& p, Lanes* s, Lanes x) noexcept
{
    const int direct = Direct > 0 ? Direct : p.direct, delayed = Direct > 0 ? Delayed : p.delayed;
    for (int k = 0; k < direct; ++k)
    {
        const Lanes a = p.alpha[static_cast<size_t>(k)];
        const Lanes y = a * x + s[k];
        s[k] = x - a * y;
        // Past the delayed path's end its lanes keep their value.
        x = k < delayed ? y : Lanes { y[0], y[1], x[2], x[3] };
    }
    return x;
}

/** Keeps the right channel's lanes of a mono call as they were. */
void storeStates(Paths& p, const Lanes* s, int numChannels) noexcept
{
    for (size_t k = 0; k < p.state.size(); ++k)
    {
        Lanes v = s[k];
        if (numChannels == 1)
            v = Lanes { v[0], p.state[k][1], v[2], p.state[k][3] };
        // As JUCE snaps its states after every block.
        for (int lane = 0; lane < 4; ++lane)
            if (!(v[lane] < -1.0e-8f || v[lane] > 1.0e-8f))
                v[lane] = 0.0f;
        p.state[k] = v;
    }
}

constexpr int maxAllpassSteps = 8;

template <int Direct, int Delayed>
void upsampleRun(Paths& p, const float* const* in, float* const* out, int numChannels, int n) noexcept
{
    Lanes s[maxAllpassSteps];
    std::copy(p.state.begin(), p.state.end(), s);
    const float* right = in[numChannels - 1];
    for (int i = 0; i < n; ++i)
    {
        const Lanes y = allpassSteps<Direct, Delayed>(p, s, Lanes { in[0][i], right[i], in[0][i], right[i] });
        out[0][2 * i] = y[0];
        out[0][2 * i + 1] = y[2];
        if (numChannels == 2)
        {
            out[1][2 * i] = y[1];
            out[1][2 * i + 1] = y[3];
        }
    }
    storeStates(p, s, numChannels);
}

template <int Direct, int Delayed>
void downsampleRun(Paths& p, const float* const* in, float* const* out, int numChannels, int n) noexcept
{
    Lanes s[maxAllpassSteps];
    std::copy(p.state.begin(), p.state.end(), s);
    const float* right = in[numChannels - 1];
    float delay[2] = { p.delay[0], p.delay[1] };
    for (int i = 0; i < n; ++i)
    {
        const Lanes y = allpassSteps<Direct, Delayed>(
            p, s, Lanes { in[0][2 * i], right[2 * i], in[0][2 * i + 1], right[2 * i + 1] });
        out[0][i] = (delay[0] + y[0]) * 0.5f;
        delay[0] = y[2];
        if (numChannels == 2)
        {
            out[1][i] = (delay[1] + y[1]) * 0.5f;
            delay[1] = y[3];
        }
    }
    p.delay[0] = delay[0];
    if (numChannels == 2)
        p.delay[1] = delay[1];
    storeStates(p, s, numChannels);
}

using Run = PolyphaseHalfBand::Run;

template <int Direct, int Delayed> struct HalfBandSizes
{
    static bool fits(const Paths& p) noexcept { return p.direct == Direct && p.delayed == Delayed; }
};

/** The run for the sizes of the maximum-quality stages (4x: the first and the second 2x stage, up
    and down), else the one that reads them. */
template <bool Up> Run runFor(const Paths& p) noexcept
{
    return HalfBandSizes<4, 3>::fits(p)   ? (Up ? &upsampleRun<4, 3> : &downsampleRun<4, 3>)
           : HalfBandSizes<3, 3>::fits(p) ? (Up ? &upsampleRun<3, 3> : &downsampleRun<3, 3>)
           : HalfBandSizes<3, 2>::fits(p) ? (Up ? &upsampleRun<3, 2> : &downsampleRun<3, 2>)
           : HalfBandSizes<2, 2>::fits(p) ? (Up ? &upsampleRun<2, 2> : &downsampleRun<2, 2>)
                                          : (Up ? &upsampleRun<0, 0> : &downsampleRun<0, 0>);
}

/** The allpasses of one direction's design, as the paths step them. */
struct HalfBandDesign
{
    int direct = 0, delayed = 0;
    std::vector<Lanes> alpha;
};

HalfBandDesign designHalfBand(float transition, float stopband)
{
    auto structure =
        juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod(transition, stopband);
    HalfBandDesign design;
    design.direct = structure.directPath.size();
    // The delayed path's first section is its delay.
    design.delayed = structure.delayedPath.size() - 1;
    jassert(design.direct >= design.delayed && design.direct <= design.delayed + 1 && design.direct <= maxAllpassSteps);
    for (int k = 0; k < design.direct; ++k)
    {
        const float a = structure.directPath.getObjectPointer(k)->coefficients[0];
        const float b = k < design.delayed ? structure.delayedPath.getObjectPointer(k + 1)->coefficients[0] : 0.0f;
        design.alpha.push_back(Lanes { a, a, b, b });
    }
    return design;
}

/** Every oversampler of every head uses the same few designs, and designing one is most of what an
    oversampler costs to create: each is designed once per process and every stage copies it. */
const HalfBandDesign& halfBandDesign(float transition, float stopband)
{
    static std::mutex lock;
    static std::map<std::pair<float, float>, HalfBandDesign> designs;
    const std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(transition, stopband);
    auto found = designs.find(key);
    if (found == designs.end())
        found = designs.emplace(key, designHalfBand(transition, stopband)).first;
    return found->second;
}
} // namespace

PolyphaseHalfBand::Paths::Paths(float transition, float stopband)
{
    const auto& design = halfBandDesign(transition, stopband);
    direct = design.direct;
    delayed = design.delayed;
    alpha = design.alpha;
    state.assign(static_cast<size_t>(direct), Lanes {});
}

PolyphaseHalfBand::PolyphaseHalfBand(float transitionUp, float stopbandUp, float transitionDown, float stopbandDown)
    : upPaths(transitionUp, stopbandUp), downPaths(transitionDown, stopbandDown), upRun(runFor<true>(upPaths)),
      downRun(runFor<false>(downPaths))
{
}

void PolyphaseHalfBand::up(const float* const* in, float* const* out, int numChannels, int n) noexcept
{
    upRun(upPaths, in, out, numChannels, n);
}

void PolyphaseHalfBand::down(const float* const* in, float* const* out, int numChannels, int n) noexcept
{
    downRun(downPaths, in, out, numChannels, n);
}

void PolyphaseHalfBand::reset() noexcept
{
    for (auto* p : { &upPaths, &downPaths })
    {
        std::fill(p->state.begin(), p->state.end(), Lanes {});
        p->delay[0] = p->delay[1] = 0.0f;
    }
}
