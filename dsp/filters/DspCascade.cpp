/*
 * Turns poles and zeros into scaled second-order stages and evaluates their combined response. A
 * layout is filled through the add methods and given its normalW and normalGain before setLayout
 * reads it; setLayout writes the coefficients, then calls response on them to find the scale.
 */
#include "dsp/filters/DspCascade.h"
#include <cmath>

namespace Dsp
{
void LayoutBase::add(const complex_t& pole, const complex_t& zero) noexcept
{
    add(pole, complex_t(), zero, complex_t());
    // The pair overload counted two poles. The real pole has to come last: at a count of 5 with
    // capacity 6, another add would compute slot 5 / 2 = 2 and overwrite it.
    numPoles -= 1;
}

void LayoutBase::addPoleZeroConjugatePairs(const complex_t& pole, const complex_t& zero) noexcept
{
    add(pole, std::conj(pole), zero, std::conj(zero));
}

void LayoutBase::add(const complex_t& pole1, const complex_t& pole2, const complex_t& zero1,
                     const complex_t& zero2) noexcept
{
    if (numPoles + 2 > capacity + 1) // an odd capacity takes its real pole in the last pair
        return;
    pairs[numPoles / 2] = { { pole1, pole2 }, { zero1, zero2 } };
    numPoles += 2;
}

namespace
{
/** Coefficients 1, c1, c2 of (1 − r1 z^-1)(1 − r2 z^-1). */
void secondOrder(const complex_t& r1, const complex_t& r2, double& c1, double& c2) noexcept
{
    // A complex r1 implies that r2 is its conjugate: 0.6 ± 0.3i gives c1 = -1.2 and c2 = 0.36 +
    // 0.09 = 0.45.
    if (r1.imag() != 0.0)
    {
        c1 = -2.0 * r1.real();
        c2 = std::norm(r1);
    }
    else
    {
        c1 = -(r1.real() + r2.real());
        c2 = r1.real() * r2.real();
    }
}
} // namespace

void Cascade::setLayout(const LayoutBase& layout) noexcept
{
    numStages = std::min(capacity, (layout.getNumPoles() + 1) / 2);
    for (int i = 0; i < numStages; ++i)
    {
        const PoleZeroPair& pair = layout[i];
        Stage& s = stages[i];
        s.a0 = 1.0;
        if (pair.isSinglePole())
        {
            s.a1 = -pair.poles[0].real();
            s.a2 = 0.0;
            s.b0 = -pair.zeros[0].real();
            s.b1 = 1.0;
            s.b2 = 0.0;
        }
        else
        {
            s.b0 = 1.0;
            secondOrder(pair.poles[0], pair.poles[1], s.a1, s.a2);
            secondOrder(pair.zeros[0], pair.zeros[1], s.b1, s.b2);
        }
    }
    if (numStages == 0)
        return;
    // Measured while the stages are still unscaled. The root makes the stage factors multiply to
    // g: 0.001 over three stages is 0.1 each.
    const double g = layout.normalGain / std::abs(response(layout.normalW / (2.0 * M_PI)));
    stageScale = std::pow(g, 1.0 / numStages);
    for (int i = 0; i < numStages; ++i)
    {
        stages[i].b0 *= stageScale;
        stages[i].b1 *= stageScale;
        stages[i].b2 *= stageScale;
    }
}

complex_t Cascade::response(double f) const noexcept
{
    const double w = 2.0 * M_PI * f;
    const complex_t z1 = std::polar(1.0, -w);
    const complex_t z2 = std::polar(1.0, -2.0 * w);
    complex_t numerator = 1.0, denominator = 1.0;
    for (int i = 0; i < numStages; ++i)
    {
        const Stage& s = stages[i];
        numerator *= s.b0 + s.b1 * z1 + s.b2 * z2;
        denominator *= s.a0 + s.a1 * z1 + s.a2 * z2;
    }
    return numerator / denominator;
}
} // namespace Dsp
