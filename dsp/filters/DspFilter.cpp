/*
 * Supplies the parameter tables of the filters, the conversions between native values and control
 * values from 0 to 1, and a polynomial root finder that stands apart from them. A table function
 * builds a ParamInfo for a position, and that object carries pointers to the conversion and text
 * functions that suit its scale. Filter reads the tables through the virtual getParamInfo to
 * collect defaults and look up ids, and passes a new parameter set on to the concrete filter
 * through doSetParams.
 */
#include "dsp/filters/DspFilter.h"
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace Dsp
{
ParamInfo::ParamInfo(int paramId, const char* paramLabel, const char* paramName, double b1, double b2, double def,
                     Conversion control, Conversion native, ToText text) noexcept
    : id(paramId), label(paramLabel), name(paramName), bound1(b1), bound2(b2), defaultValue(def), toControl(control),
      toNative(native), toText(text)
{
}

double ParamInfo::Int_toControlValue(const ParamInfo& p, double v)
{
    return (v - p.bound1) / (p.bound2 - p.bound1);
}

double ParamInfo::Int_toNativeValue(const ParamInfo& p, double c)
{
    // Adding 0.5 before floor rounds to the nearest integer: with bounds 1 and 6, a control of 0.5
    // gives 3.5 and so 4.
    return std::floor(p.bound1 + c * (p.bound2 - p.bound1) + 0.5);
}

double ParamInfo::Real_toControlValue(const ParamInfo& p, double v)
{
    return (v - p.bound1) / (p.bound2 - p.bound1);
}

double ParamInfo::Real_toNativeValue(const ParamInfo& p, double c)
{
    return p.bound1 + c * (p.bound2 - p.bound1);
}

namespace
{
double log15(double v)
{
    return std::log(v) / std::log(1.5);
}
} // namespace

double ParamInfo::Log_toControlValue(const ParamInfo& p, double v)
{
    const double l0 = log15(p.bound1), l1 = log15(p.bound2);
    return (log15(v) - l0) / (l1 - l0);
}

double ParamInfo::Log_toNativeValue(const ParamInfo& p, double c)
{
    // Equal control steps multiply the value by equal ratios, so 0.5 lands on the geometric mean:
    // about 469 for bounds 10 and 22040. Both bounds must be positive, and the base of the
    // logarithm cancels out.
    const double l0 = log15(p.bound1), l1 = log15(p.bound2);
    return std::pow(1.5, l0 + c * (l1 - l0));
}

double ParamInfo::Pow2_toControlValue(const ParamInfo& p, double v)
{
    return (std::log2(v) - p.bound1) / (p.bound2 - p.bound1);
}

// The bounds here are exponents of two, not native values: -4 and 4 span 1/16 to 16, and a control
// of 0.5 gives 1. The default value of such a parameter is still native.
double ParamInfo::Pow2_toNativeValue(const ParamInfo& p, double c)
{
    return std::pow(2.0, p.bound1 + c * (p.bound2 - p.bound1));
}

std::string ParamInfo::Int_toString(double v)
{
    // The cast drops the fraction, so 469.9 reads as 469.
    return std::to_string(static_cast<long long>(v));
}

std::string ParamInfo::Hz_toString(double v)
{
    return Int_toString(v) + " Hz";
}

std::string ParamInfo::Real_toString(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

namespace
{
// Being noreturn lets the default branches of the table switches end without a return value.
[[noreturn]] void invalidParamInfo()
{
    throw std::logic_error("invalid usage of ParamInfo");
}

ParamInfo sampleRateInfo()
{
    return { idSampleRate,
             "Fs",
             "Sample Rate",
             11025,
             192000,
             44100,
             &ParamInfo::Real_toControlValue,
             &ParamInfo::Real_toNativeValue,
             &ParamInfo::Hz_toString };
}

ParamInfo orderInfo()
{
    return { idOrder,
             "Order",
             "Order",
             1,
             6,
             2,
             &ParamInfo::Int_toControlValue,
             &ParamInfo::Int_toNativeValue,
             &ParamInfo::Int_toString };
}

ParamInfo frequencyInfo(const char* name)
{
    return { idFrequency,
             "Fc",
             name,
             10,
             22040,
             2000,
             &ParamInfo::Log_toControlValue,
             &ParamInfo::Log_toNativeValue,
             &ParamInfo::Hz_toString };
}
} // namespace

ParamInfo lowHighPassParamInfo(int position)
{
    switch (position)
    {
    case 0:
        return sampleRateInfo();
    case 1:
        return orderInfo();
    case 2:
        return frequencyInfo("Cutoff Frequency");
    case 3:
        return { idQ,
                 "Q",
                 "Resonance",
                 -4,
                 4,
                 1,
                 &ParamInfo::Pow2_toControlValue,
                 &ParamInfo::Pow2_toNativeValue,
                 &ParamInfo::Real_toString };
    default:
        invalidParamInfo();
    }
}

ParamInfo bandPassParamInfo(int position)
{
    switch (position)
    {
    case 0:
        return sampleRateInfo();
    case 1:
        return orderInfo();
    case 2:
        return frequencyInfo("Center Frequency");
    case 3:
        return { idBandwidthHz,
                 "BW",
                 "Bandwidth (Hz)",
                 10,
                 22040,
                 1720,
                 &ParamInfo::Log_toControlValue,
                 &ParamInfo::Log_toNativeValue,
                 &ParamInfo::Hz_toString };
    default:
        invalidParamInfo();
    }
}

Params Filter::getDefaultParams() const
{
    // Params is indexed by position, not by ParamId; entries past getNumParams stay 0.
    Params p;
    for (int i = 0; i < getNumParams(); ++i)
        p[i] = getParamInfo(i).defaultValue;
    return p;
}

// Needed because ids and positions differ: in both tables idFrequency is 1 but sits at position 2.
int Filter::findParamId(int id) const
{
    for (int i = 0; i < getNumParams(); ++i)
        if (getParamInfo(i).id == id)
            return i;
    return -1;
}

void Filter::setParams(const Params& p) noexcept
{
    // Stored before the hook runs, because a gliding filter reads params as the target of its
    // line.
    params = p;
    doSetParams(p);
}

// The array a must hold degree + 1 coefficients, and x must hold a starting guess. On failure x
// keeps the last estimate and iterations is 80.
bool RootFinderBase::laguerre(int degree, const complex_t* a, complex_t& x, int& iterations) noexcept
{
    static constexpr double frac[] = { 0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0 };
    for (int iter = 1; iter <= 80; ++iter)
    {
        iterations = iter;
        complex_t b = a[degree], d = 0.0, f = 0.0;
        double err = std::abs(b);
        const double ax = std::abs(x);
        for (int j = degree - 1; j >= 0; --j)
        {
            // Horner's scheme for the value b, the first derivative d and half the second
            // derivative f. The order matters, as each line needs the previous step's value of the
            // next variable. For 2 - 3x + x² at x = 0 this ends with b = 2, d = -3, f = 1.
            f = x * f + d;
            d = x * d + b;
            b = x * b + a[j];
            err = std::abs(b) + ax * err;
        }
        // Scaled by the machine epsilon of double, err estimates the rounding error of b; a value
        // below it cannot be told from zero. Passing this test also means b is nonzero for the
        // divisions that follow.
        err *= 2.220446049250313e-16;
        if (std::abs(b) <= err)
            return true;
        const complex_t g = d / b;
        const complex_t g2 = g * g;
        const complex_t h = g2 - 2.0 * f / b;
        const complex_t q = std::sqrt(static_cast<double>(degree - 1) * (static_cast<double>(degree) * h - g2));
        complex_t gp = g + q;
        const complex_t gm = g - q;
        const double abp = std::abs(gp), abm = std::abs(gm);
        // The larger denominator gives the shorter step. In the example g = -1.5 and q = 0.5, so
        // -2 is chosen over -1, dx is -1 and x moves to the root at 1.
        if (abp < abm)
            gp = gm;
        // When both denominators vanish, a step of length 1 + |x| in a direction that changes with
        // iter moves x off the spot.
        const complex_t dx = std::max(abp, abm) > 0.0 ? static_cast<double>(degree) / gp
                                                      : std::polar(1.0 + ax, static_cast<double>(iter));
        const complex_t x1 = x - dx;
        if (x1 == x)
            return true;
        // A fractional step breaks cycles that full steps could repeat forever. Iteration 10 uses
        // frac[1] = 0.5 and iteration 80 uses frac[8], the last entry, so the table and the
        // iteration limit must change together.
        if (iter % 10 != 0)
            x = x1;
        else
            x -= frac[iter / 10] * dx;
    }
    return false;
}
} // namespace Dsp
