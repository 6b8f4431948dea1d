// A curve applied through its antiderivative: each output is the curve's exact mean over the line
// between two inputs, wherever they lie, on its samples, across its corners and beyond its ends.

#include "dsp/shapers/AntiderivativeCurve.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
/** A hard clip at ±1, sampled every quarter: its corners fall on samples, so the table holds it
    exactly. */
const AntiderivativeCurve& hardClip()
{
    static const AntiderivativeCurve curve([](double x) { return std::clamp(x, -1.0, 1.0); }, -2.0, 2.0, 0.25);
    return curve;
}
} // namespace

TEST(AntiderivativeCurve, EachOutputIsTheCurvesMeanBetweenTheLastTwoInputs)
{
    struct Case
    {
        double from, to, mean;
        const char* where;
    };
    const Case cases[] = {
        { 0.1, 0.6, 0.35, "on the slope" },
        { 0.5, 1.5, 0.875, "across the upper corner: 0.375 of slope and 0.5 of flat over a width of 1" },
        { 1.2, 1.9, 1.0, "on the flat top" },
        { -3.0, 3.0, 0.0, "from beyond one end to beyond the other" },
        { -5.0, -4.0, -1.0, "beyond the low end" },
        { 6.0, 9.0, 1.0, "beyond the high end" },
        { 0.7, 0.7 + 1e-9, 0.7, "two inputs too close for the quotient: the curve at their midpoint" },
        { 1.1, -0.9, 0.0975, "falling, across the corner: the same mean as rising" },
    };
    for (const auto& c : cases)
    {
        auto memory = hardClip().restingAt(c.from);
        EXPECT_NEAR(hardClip().mean(memory, c.to), c.mean, 1e-9) << c.where;
        EXPECT_EQ(memory.input, c.to) << "it keeps the last input: " << c.where;
    }
}

TEST(AntiderivativeCurve, BetweenItsSamplesTheCurveIsLinearAndBeyondItsEndsFlat)
{
    const AntiderivativeCurve square([](double x) { return x * x; }, 0.0, 2.0, 0.5);
    EXPECT_DOUBLE_EQ(square.value(0.5), 0.25);
    EXPECT_DOUBLE_EQ(square.value(0.75), 0.625); // halfway between 0.25 and 1
    EXPECT_DOUBLE_EQ(square.value(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(square.value(3.0), 4.0);
    // The integral of those lines: 0.5 · (0 + 0.25) / 2 + the half segment from 0.5 to 0.75.
    EXPECT_DOUBLE_EQ(square.integral(0.75), 0.0625 + 0.25 * (0.25 + 0.625) / 2);
    EXPECT_DOUBLE_EQ(square.integral(2.0) + 4.0, square.integral(3.0));
    EXPECT_DOUBLE_EQ(square.integral(-1.0), 0.0);
}

TEST(AntiderivativeCurve, ASignalHeldStillGivesTheCurveItself)
{
    for (const double x : { -1.8, -0.3, 0.0, 0.9, 1.0, 2.5 })
    {
        auto memory = hardClip().restingAt(x);
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(hardClip().mean(memory, x), std::clamp(x, -1.0, 1.0), 1e-12) << x;
    }
}
