#pragma once
// Butterworth-style designs: an analog low-pass prototype whose first pole pair is placed by a
// resonance value (every further complex pair on a circle of radius √2), mapped to a digital
// low-pass, high-pass or band-pass by the bilinear transform with prewarping. Orders 1 to 6;
// larger orders are clamped to what the fixed storage holds.

#include "dsp/filters/DspCascade.h"

namespace Dsp
{
struct Params;

/** One analog pole or zero to the pair of digital ones of a band-pass. */
class BandPassTransform
{
public:
    BandPassTransform(double sampleRate, double centre, double width, LayoutBase& digital,
                      const LayoutBase& analog) noexcept;
    std::pair<complex_t, complex_t> transform(complex_t c) const noexcept;

private:
    double wc = 0, wc2 = 0, a = 0, b = 0, k = 0, s = 0;
};

namespace Butterworth
{
constexpr int maxOrder = 6;

struct AnalogStorage
{
    std::array<PoleZeroPair, (maxOrder + 1) / 2> storage {};
};

class AnalogLowPass : private AnalogStorage, public LayoutBase
{
public:
    AnalogLowPass() noexcept : LayoutBase(storage.data(), maxOrder) {}
    void design(int numPoles, double resonance) noexcept;
};

/** What every design holds: its prototype, its digital layout and its cascade, all fixed. */
template <int DigitalPoles> class DesignBase
{
public:
    Cascade& getCascade() noexcept { return stages.get(); }
    const Cascade& getCascade() const noexcept { return stages.get(); }
    const LayoutBase& getDigitalLayout() noexcept { return digital.get(); }

protected:
    static int clampOrder(int order) noexcept { return order < 1 ? 1 : (order > maxOrder ? maxOrder : order); }

    AnalogLowPass analog;
    Layout<DigitalPoles> digital;
    CascadeStages<(DigitalPoles + 1) / 2> stages;
};

class LowPassBase : public DesignBase<maxOrder>
{
public:
    void setup(int order, double sampleRate, double cutoff, double resonance) noexcept;
    void setParams(const Params& p) noexcept;
};

class HighPassBase : public DesignBase<maxOrder>
{
public:
    void setup(int order, double sampleRate, double cutoff, double resonance) noexcept;
    void setParams(const Params& p) noexcept;
};

class BandPassBase : public DesignBase<2 * maxOrder>
{
public:
    void setup(int order, double sampleRate, double centre, double width) noexcept;
    void setParams(const Params& p) noexcept;
};

namespace Design
{
template <int MaxOrder> struct LowPass : LowPassBase
{
    static_assert(MaxOrder <= maxOrder);
};
template <int MaxOrder> struct HighPass : HighPassBase
{
    static_assert(MaxOrder <= maxOrder);
};
template <int MaxOrder> struct BandPass : BandPassBase
{
    static_assert(MaxOrder <= maxOrder);
};
} // namespace Design
} // namespace Butterworth
} // namespace Dsp
