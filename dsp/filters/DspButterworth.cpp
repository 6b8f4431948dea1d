/*
 * Designs Butterworth-style low-pass, high-pass and band-pass filters by placing analog prototype
 * poles and mapping them to the z plane. Each setup clears the digital layout, designs the
 * prototype, maps its pairs, sets the normalising frequency and gain, and then hands the layout to
 * the cascade. The prototype and layout are reused members, so a setup overwrites the previous
 * design.
 */
#include "dsp/filters/DspButterworth.h"
#include "dsp/filters/DesignLimit.h"
#include "dsp/filters/DspFilter.h"
#include <cmath>

namespace Dsp
{
namespace Butterworth
{
void AnalogLowPass::design(int numPoles, double r) noexcept
{
    reset();
    if (numPoles == 1)
    {
        add(-1.0, infinity());
        return;
    }
    // The first pair's angle from the negative real axis: 45° at r = 1, towards 85.5° at
    // r = 40 and towards 4.5° at r = 0.02.
    if (r >= 1.0)
    {
        // From r = 1 up the imaginary part stays 1 and the real part shrinks: r = 20.5 gives
        // 65.25° and a pole near -0.46 + i, closer to the imaginary axis and so more resonant.
        const double t = std::tan((r - 1.0) / 39.0 * 0.7068583470577035 - 2.356194490192345 + M_PI);
        addPoleZeroConjugatePairs({ -1.0 / t, 1.0 }, infinity());
    }
    else
    {
        const double t = std::tan(M_PI - ((1.0 / r - 1.0) / 49.0 * 0.7068583470577035 + 2.356194490192345));
        addPoleZeroConjugatePairs({ -1.0, t }, infinity());
    }
    // Resonance leaves the further pairs alone. With four poles this adds one pair, at 157.5°;
    // with two or three the loop does not run.
    for (int i = 1; i < numPoles / 2; ++i)
    {
        const double theta = M_PI / 2.0 + (2 * i + 1) * M_PI / (2.0 * numPoles);
        addPoleZeroConjugatePairs(std::polar(1.4142135623730951, theta), infinity());
    }
    if (numPoles % 2 == 1)
        add(-1.0, infinity());
}

namespace
{
/** Maps every pair of the prototype with a bilinear map; a real pole stays a single pole. */
template <class Map> void transformPairs(const LayoutBase& analog, LayoutBase& digital, Map map) noexcept
{
    // Rounded up so that an odd order's real pole is visited: five poles make three entries.
    for (int i = 0; i < (analog.getNumPoles() + 1) / 2; ++i)
    {
        const PoleZeroPair& pair = analog[i];
        if (pair.isSinglePole())
            digital.add(map(pair.poles[0]), map(pair.zeros[0]));
        else
            digital.addPoleZeroConjugatePairs(map(pair.poles[0]), map(pair.zeros[0]));
    }
}
} // namespace

void LowPassBase::setup(int order, double sampleRate, double cutoff, double resonance) noexcept
{
    auto& layout = digital.get();
    layout.reset();
    analog.design(clampOrder(order), resonance);
    const double f = std::tan(M_PI * designableFrequency(cutoff, sampleRate) / sampleRate);
    // Zeros at infinity are mapped by hand to -1, half the sample rate, because the quotient is
    // undefined there.
    transformPairs(analog, layout,
                   [f](complex_t c) { return isInfinite(c) ? complex_t(-1.0) : (1.0 + f * c) / (1.0 - f * c); });
    layout.normalW = analog.normalW;
    layout.normalGain = analog.normalGain;
    getCascade().setLayout(layout);
}

void HighPassBase::setup(int order, double sampleRate, double cutoff, double resonance) noexcept
{
    auto& layout = digital.get();
    layout.reset();
    analog.design(clampOrder(order), resonance);
    // The reciprocal and the negated map mirror the low-pass: zeros at infinity land on 1, which
    // is DC, and the normalising frequency becomes π minus the prototype's.
    const double f = 1.0 / std::tan(M_PI * designableFrequency(cutoff, sampleRate) / sampleRate);
    transformPairs(analog, layout,
                   [f](complex_t c) { return isInfinite(c) ? complex_t(1.0) : -(1.0 + f * c) / (1.0 - f * c); });
    layout.normalW = M_PI - analog.normalW;
    layout.normalGain = analog.normalGain;
    getCascade().setLayout(layout);
}

void BandPassBase::setup(int order, double sampleRate, double centre, double width) noexcept
{
    auto& layout = digital.get();
    layout.reset();
    analog.design(clampOrder(order), 0.7071);
    // The constructor does all the work, filling the layout; the temporary object is then dropped.
    // Each prototype pole yields two digital ones, so the pole count is twice the prototype's.
    BandPassTransform(sampleRate, centre, width, layout, analog);
    getCascade().setLayout(layout);
}

void LowPassBase::setParams(const Params& p) noexcept
{
    setup(static_cast<int>(p[1]), p[0], p[2], p[3]);
}

void HighPassBase::setParams(const Params& p) noexcept
{
    setup(static_cast<int>(p[1]), p[0], p[2], p[3]);
}

void BandPassBase::setParams(const Params& p) noexcept
{
    // The slots are rate, order, centre and width; the fourth holds the resonance in the other two
    // filters.
    setup(static_cast<int>(p[1]), p[0], p[2], p[3]);
}
} // namespace Butterworth

BandPassTransform::BandPassTransform(double sampleRate, double centre, double width, LayoutBase& digital,
                                     const LayoutBase& analog) noexcept
{
    const double ww = 2.0 * M_PI * width / sampleRate;
    wc2 = 2.0 * M_PI * centre / sampleRate - ww / 2.0;
    wc = wc2 + ww;
    // A centre of 100 Hz with a width of 400 Hz would put the lower edge at -100 Hz, so it is held
    // just above 0, and the upper edge at 0.45 of the rate.
    wc2 = std::max(wc2, 1e-8);
    wc = std::min(wc, 2.0 * M_PI * designableShare);
    a = std::cos((wc + wc2) / 2.0) / std::cos((wc - wc2) / 2.0);
    b = 1.0 / std::tan((wc - wc2) / 2.0);
    k = b * b * (a * a - 1.0);
    s = 2.0 * a * b;

    for (int i = 0; i < (analog.getNumPoles() + 1) / 2; ++i)
    {
        const PoleZeroPair& pair = analog[i];
        const auto [p1, p2] = transform(pair.poles[0]);
        const auto [z1, z2] = transform(pair.zeros[0]);
        if (pair.isSinglePole())
            digital.add(p1, p2, z1, z2);
        else
        {
            digital.addPoleZeroConjugatePairs(p1, z1);
            digital.addPoleZeroConjugatePairs(p2, z2);
        }
    }
    const double w0 = analog.normalW;
    // With w0 = 0 this is the geometric mean of the prewarped band edges, turned back into a
    // digital frequency.
    digital.normalW = 2.0 * std::atan(std::sqrt(std::tan((wc + w0) / 2.0) * std::tan((wc2 + w0) / 2.0)));
    digital.normalGain = analog.normalGain;
}

std::pair<complex_t, complex_t> BandPassTransform::transform(complex_t c) const noexcept
{
    // A zero at infinity becomes one zero at half the sample rate and one at DC, silencing both
    // ends of the spectrum.
    if (isInfinite(c))
        return { complex_t(-1.0), complex_t(1.0) };
    c = (1.0 + c) / (1.0 - c);
    const complex_t v = std::sqrt(4.0 * (k + 1.0) * c * c + 8.0 * (k - 1.0) * c + 4.0 * (k + 1.0));
    const complex_t d = 2.0 * (b - 1.0) * c + 2.0 * (b + 1.0);
    // The two roots of one quadratic, differing in the sign of v: the images of the prototype
    // point in the band-pass.
    return { (s * c + s - v) / d, (s * c + s + v) / d };
}
} // namespace Dsp
