#pragma once
// Filter objects over the Butterworth designs: a parameter set with a self-describing table, two
// channels of double-precision state, and a glide. After every parameter change (but the first)
// the object glides to the new design: for the next 2048 samples all four parameters move in a
// straight line from where they were, and a transition design is rebuilt every 16 samples from
// that line. The step is recomputed from the remaining count at every call, so the glide is the
// same line for blocks of any length.
//
// No locking: applying a set and processing must not overlap; the owner orders them (AmpChain
// applies changes at frame boundaries).

#include "dsp/filters/DspButterworth.h"
#include <string>
#include <vector>

namespace Dsp
{
struct Params
{
    std::array<double, 8> value {};
    double& operator[](int i) noexcept { return value[static_cast<size_t>(i)]; }
    double operator[](int i) const noexcept { return value[static_cast<size_t>(i)]; }
};

enum ParamId
{
    idSampleRate = 0,
    idFrequency = 1,
    idQ = 2,
    idBandwidthHz = 4,
    idOrder = 7
};

enum Kind
{
    kindLowPass = 0,
    kindHighPass = 1,
    kindBandPass = 2
};

struct ParamInfo
{
    using Conversion = double (*)(const ParamInfo&, double);
    using ToText = std::string (*)(double);

    ParamInfo(int id, const char* label, const char* name, double bound1, double bound2, double defaultValue,
              Conversion toControl, Conversion toNative, ToText toText) noexcept;

    double toControlValue(double native) const { return toControl(*this, native); }
    double toNativeValue(double control) const { return toNative(*this, control); }
    std::string toString(double native) const { return toText(native); }

    static double Int_toControlValue(const ParamInfo&, double);
    static double Int_toNativeValue(const ParamInfo&, double);
    static double Real_toControlValue(const ParamInfo&, double);
    static double Real_toNativeValue(const ParamInfo&, double);
    static double Log_toControlValue(const ParamInfo&, double);
    static double Log_toNativeValue(const ParamInfo&, double);
    static double Pow2_toControlValue(const ParamInfo&, double);
    static double Pow2_toNativeValue(const ParamInfo&, double);
    static std::string Int_toString(double);
    static std::string Hz_toString(double);
    static std::string Real_toString(double);

    int id;
    const char* label;
    const char* name;
    double bound1, bound2, defaultValue;
    Conversion toControl, toNative;
    ToText toText;
};

class Filter
{
public:
    virtual ~Filter() = default;
    virtual Kind getKind() const noexcept = 0;
    virtual const char* getName() const noexcept = 0;
    virtual int getNumParams() const noexcept { return 4; }
    /** Throws std::logic_error "invalid usage of ParamInfo" outside positions 0 to 3. */
    virtual ParamInfo getParamInfo(int position) const = 0;
    virtual std::vector<PoleZeroPair> getPoleZeros() = 0;
    virtual complex_t response(double normalisedFrequency) const noexcept = 0;
    virtual int getNumChannels() const noexcept = 0;
    virtual void reset() noexcept = 0;
    virtual void process(int numSamples, float* const* channels) noexcept = 0;
    virtual void process(int numSamples, double* const* channels) noexcept = 0;
    virtual void processMono(int numSamples, float* samples) noexcept = 0;

    Params getDefaultParams() const;
    /** The position whose info carries the id; -1 when none does. */
    int findParamId(int id) const;
    /** Stores the set and applies it. */
    void setParams(const Params& p) noexcept;
    /** Ends any glide: the filter runs on its current set from the next sample. */
    virtual void settle() noexcept {}
    const Params& getParams() const noexcept { return params; }

protected:
    virtual void doSetParams(const Params& p) noexcept = 0;
    Params params;
};

/** The parameter tables and names of the three designs. */
template <class Design> struct DesignTraits;

template <int N> struct DesignTraits<Butterworth::Design::LowPass<N>>
{
    static constexpr Kind kind = kindLowPass;
    static constexpr const char* name = "Butterworth Low Pass";
    static ParamInfo info(int position);
};
template <int N> struct DesignTraits<Butterworth::Design::HighPass<N>>
{
    static constexpr Kind kind = kindHighPass;
    static constexpr const char* name = "Butterworth High Pass";
    static ParamInfo info(int position);
};
template <int N> struct DesignTraits<Butterworth::Design::BandPass<N>>
{
    static constexpr Kind kind = kindBandPass;
    static constexpr const char* name = "Butterworth Band Pass";
    static ParamInfo info(int position);
};

ParamInfo lowHighPassParamInfo(int position);
ParamInfo bandPassParamInfo(int position);

template <int N> ParamInfo DesignTraits<Butterworth::Design::LowPass<N>>::info(int position)
{
    return lowHighPassParamInfo(position);
}
template <int N> ParamInfo DesignTraits<Butterworth::Design::HighPass<N>>::info(int position)
{
    return lowHighPassParamInfo(position);
}
template <int N> ParamInfo DesignTraits<Butterworth::Design::BandPass<N>>::info(int position)
{
    return bandPassParamInfo(position);
}

template <class Design> class FilterDesignBase : public Filter
{
public:
    Kind getKind() const noexcept override { return DesignTraits<Design>::kind; }
    const char* getName() const noexcept override { return DesignTraits<Design>::name; }
    ParamInfo getParamInfo(int position) const override { return DesignTraits<Design>::info(position); }
    std::vector<PoleZeroPair> getPoleZeros() override
    {
        const LayoutBase& layout = design.getDigitalLayout();
        std::vector<PoleZeroPair> pairs;
        for (int i = 0; i < (layout.getNumPoles() + 1) / 2; ++i)
            pairs.push_back(layout[i]);
        return pairs;
    }
    complex_t response(double f) const noexcept override { return design.getCascade().response(f); }

protected:
    Design design;
};

template <class Design, int Channels, class StateType> class FilterDesign : public FilterDesignBase<Design>
{
public:
    static constexpr int maxStages = 2 * Butterworth::maxOrder;
    using State = ChannelState<maxStages>;

    int getNumChannels() const noexcept override { return Channels; }
    void reset() noexcept override
    {
        for (auto& s : states)
            s.reset();
    }
    /** Through the target design only; the glide is not touched. */
    void process(int numSamples, double* const* channels) noexcept override
    {
        this->design.getCascade().template processChannels<Channels>(numSamples, channels, states.data());
    }

protected:
    std::array<State, Channels> states {};
};

template <class Design, int Channels, class StateType>
class SmoothedFilterDesign : public FilterDesign<Design, Channels, StateType>
{
public:
    /** Samples of a glide that share one transition design. */
    static constexpr int designInterval = 16;

    explicit SmoothedFilterDesign(int transitionSamples) noexcept : transitionLength(transitionSamples) {}

    void process(int numSamples, float* const* channels) noexcept override
    {
        processGliding(numSamples, channels, Channels);
    }
    void processMono(int numSamples, float* samples) noexcept override { processGliding(numSamples, &samples, 1); }
    using FilterDesign<Design, Channels, StateType>::process;

    void settle() noexcept override
    {
        remainingSamples = 0;
        transitionParams = this->params;
    }
    const Params& getTransitionParams() const noexcept { return transitionParams; }
    int getRemainingTransitionSamples() const noexcept { return remainingSamples; }

protected:
    void doSetParams(const Params& p) noexcept override
    {
        if (remainingSamples < 0)
        {
            remainingSamples = 0;
            transitionParams = p;
        }
        else
            remainingSamples = transitionLength;
        designedUntil = remainingSamples; // the glide's first run is designed afresh
        this->design.setParams(p);
    }

private:
    /** The transition set still follows the straight line sample by sample, but a knob moved every
        block keeps its filters gliding: one design per sample cost more than the rest of the head.
        A design serves a run of designInterval samples, made from the set the run ends at; the
        runs are counted from the glide's end, so they fall alike for blocks of any length. */
    void processGliding(int numSamples, float* const* channels, int numChannels) noexcept
    {
        const int k = std::min(remainingSamples, numSamples);
        if (k > 0)
        {
            double step[4];
            for (int i = 0; i < 4; ++i)
                step[i] = (this->params[i] - transitionParams[i]) / remainingSamples;
            for (int n = 0; n < k;)
            {
                const int remaining = remainingSamples - n;
                if (remaining == designedUntil)
                {
                    designedUntil = remaining - ((remaining - 1) % designInterval + 1);
                    Params runEnd = transitionParams;
                    for (int i = 0; i < 4; ++i)
                        runEnd[i] += step[i] * (remaining - designedUntil);
                    transitionDesign.setParams(runEnd);
                }
                const int run = std::min(k - n, remaining - designedUntil);
                runThrough(transitionDesign, run, channels, numChannels, n);
                for (int i = 0; i < 4; ++i)
                    transitionParams[i] += step[i] * run;
                n += run;
            }
            remainingSamples -= k;
            if (remainingSamples == 0)
                transitionParams = this->params;
        }
        const int done = std::max(k, 0);
        runThrough(this->design, numSamples - done, channels, numChannels, done);
    }

    void runThrough(const Design& d, int n, float* const* channels, int numChannels, int offset) noexcept
    {
        if (numChannels == Channels)
            d.getCascade().template processChannels<Channels>(n, channels, this->states.data(), offset);
        else
            d.getCascade().process(n, channels[0] + offset, this->states[0]);
    }

    Params transitionParams;
    Design transitionDesign;
    int transitionLength;
    int remainingSamples = -1;
    /** The remaining count at which the transition design's run ends. */
    int designedUntil = 0;
};

using LowPassSmoothed = SmoothedFilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>;
using HighPassSmoothed = SmoothedFilterDesign<Butterworth::Design::HighPass<6>, 2, DirectFormII>;
using BandPassSmoothed = SmoothedFilterDesign<Butterworth::Design::BandPass<6>, 2, DirectFormII>;

/** Laguerre's method with fractional steps every tenth iteration: refines x towards a root of
    a[0] + a[1] x + … + a[degree] x^degree. Returns false when 80 iterations do not converge. */
class RootFinderBase
{
public:
    static bool laguerre(int degree, const complex_t* a, complex_t& x, int& iterations) noexcept;
};
} // namespace Dsp
