// The analyser's cubic B-spline against Boost's cardinal cubic B-spline, which it replaces on the
// audio thread: the same curve from the same samples, and a clear refusal where Boost would throw.

#include "dsp/filters/CubicBSpline.h"
#include <boost/math/interpolators/cardinal_cubic_b_spline.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// One spline object is fitted to all three cases in turn, so each fit must fully replace the one
// before, whatever its length.
TEST(CubicBSpline, DrawsTheSameCurveAsBoostsCardinalSpline)
{
    struct Case
    {
        const char* name;
        std::vector<double> f;
        double step;
    };
    std::vector<double> spectrum(233);
    for (size_t i = 0; i < spectrum.size(); ++i)
        spectrum[i] =
            1e-3 + std::abs(std::sin(0.37 * static_cast<double>(i))) * std::exp(-0.01 * static_cast<double>(i));
    const std::vector<Case> cases {
        { "five samples", { 1.0, 3.0, 2.0, -1.0, 0.5 }, 1.0 },
        { "a ramp", { 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 }, 0.25 },
        { "an analyser frame at 44.1 kHz", spectrum, 44100.0 / 2048.0 },
    };
    CubicBSpline ours;
    // Room for the longest case, 233 samples, has to be set aside first, because fit refuses more
    // samples than were reserved.
    ours.reserve(4097);
    for (const auto& c : cases)
    {
        ASSERT_TRUE(ours.fit(c.f.data(), c.f.size(), 0.0, c.step)) << c.name;
        const boost::math::interpolators::cardinal_cubic_b_spline<double> reference(c.f.begin(), c.f.end(), 0.0,
                                                                                    c.step);
        const double end = c.step * static_cast<double>(c.f.size() - 1);
        // 97 is prime and divides none of the segment counts 4, 6 and 232, so the points between
        // the two ends fall between samples, where the curves could differ.
        for (double x = 0.0; x <= end; x += end / 97.0)
            ASSERT_NEAR(ours(x), reference(x), 1e-9 * (1.0 + std::abs(reference(x)))) << c.name << " at " << x;
        for (size_t i = 0; i < c.f.size(); ++i)
            ASSERT_NEAR(ours(c.step * static_cast<double>(i)), c.f[i], 1e-9) << c.name << ": through its samples";
    }
}

TEST(CubicBSpline, RefusesWhatCannotBeFittedWithoutThrowing)
{
    CubicBSpline spline;
    spline.reserve(8);
    const double four[] = { 1, 2, 3, 4 };
    const double withNaN[] = { 1, 2, std::numeric_limits<double>::quiet_NaN(), 4, 5 };
    const double ten[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // Four samples are refused, while the five of the first case above are enough.
    EXPECT_FALSE(spline.fit(four, 4, 0.0, 1.0));
    EXPECT_FALSE(spline.fit(withNaN, 5, 0.0, 1.0));
    EXPECT_FALSE(spline.fit(ten, 10, 0.0, 1.0)) << "more than reserved";
    EXPECT_FALSE(spline.fit(ten, 6, 0.0, 0.0));
    // With no successful fit so far, evaluation gives 0 rather than failing.
    EXPECT_EQ(spline(2.0), 0.0);
    // The refusals leave the object usable, and the earlier reservation still covers these six
    // samples.
    EXPECT_TRUE(spline.fit(ten, 6, 0.0, 1.0));
    // The samples lie on x + 1, a line that a cubic spline reproduces, so 2.5 gives 3.5.
    EXPECT_NEAR(spline(2.5), 3.5, 1e-9);
}
