/*
 * Checks how the parameter types convert between a normalised position from 0 to 1, the real value
 * and its text. deNormalize goes from position to value and transParamFromUi goes back. storeValue
 * and readValue are a separate path, where a bool substitutes its off value and a float applies
 * its divisor.
 */
#include "params/NXParam.h"

#include <gtest/gtest.h>

TEST(NXParamInt, MapsAStepToEachValueAndReachesTheTop)
{
    NXParamInt p;
    p.setRange(0, 11);
    EXPECT_FLOAT_EQ(p.deNormalize(0.0f), 0);
    // The range 0 to 11 has 12 values, so each owns 1/12 of the way. Position 1 would fall in a
    // thirteenth step and is held at 11.
    EXPECT_FLOAT_EQ(p.deNormalize(1.0f / 12 - 1e-4f), 0);
    EXPECT_FLOAT_EQ(p.deNormalize(1.0f / 12 + 1e-4f), 1);
    EXPECT_FLOAT_EQ(p.deNormalize(0.9999f), 11);
    EXPECT_FLOAT_EQ(p.deNormalize(1.0f), 11);
    EXPECT_FLOAT_EQ(p.deNormalize(1.5f), 11);
    EXPECT_FLOAT_EQ(p.deNormalize(-0.5f), 0);
    // A value maps to the middle of its step, which leaves half a step of room for float rounding
    // on the way back; with 9000 values that is only about 0.00006.
    EXPECT_FLOAT_EQ(p.transParamFromUi(0), 0.5f / 12);
    EXPECT_FLOAT_EQ(p.normalisedValue, 0.5f / 12);
}

TEST(NXParamInt, EveryValueSurvivesTheRoundTripInWideRanges)
{
    struct Range
    {
        float lo, hi;
    };
    for (const Range r : { Range { 0, 11 }, Range { 1, 1000 }, Range { 1, 9000 }, Range { 50, 9000 }, Range { -2, 0 },
                           Range { 430, 450 } })
    {
        NXParamInt p;
        p.setRange(r.lo, r.hi);
        EXPECT_FLOAT_EQ(p.deNormalize(1.0f), r.hi);
        for (int v = static_cast<int>(r.lo); v <= static_cast<int>(r.hi); ++v)
            ASSERT_FLOAT_EQ(p.deNormalize(p.transParamFromUi(static_cast<float>(v))), static_cast<float>(v))
                << r.lo << ".." << r.hi;
    }
}

TEST(NXParamInt, SingleValueRangeAlwaysGivesThatValue)
{
    NXParamInt p;
    p.setRange(1, 1);
    for (float x : { 0.0f, 0.3f, 1.0f })
        EXPECT_FLOAT_EQ(p.deNormalize(x), 1);
    // One value makes one step over the whole way, with its middle at 0.5. Dividing by the
    // difference of the limits would divide by zero here.
    EXPECT_FLOAT_EQ(p.transParamFromUi(1), 0.5f);
}

TEST(NXParamInt, TextShowsTheValueOrTheOneBasedIndex)
{
    NXParamInt p;
    p.setRange(-2, 11);
    EXPECT_EQ(p.getParamText(0), "0");
    EXPECT_EQ(p.getParamText(11), "11");
    EXPECT_EQ(p.getParamText(-2), "-2");
    p.textOffset = 1;
    EXPECT_EQ(p.getParamText(0), "1");
    // The offset added for display is taken off again when text is read. For the lowest int that
    // subtraction would overflow in int arithmetic, so it needs a wider type.
    EXPECT_EQ(p.getValueForText("1"), 0.0f);
    // A host may send any text; the lowest int has no number below it to count from.
    EXPECT_EQ(p.getValueForText("-2147483648"), -2147483649.0f);
}

TEST(NXParamFloatLog, MapsDecadesEvenly)
{
    NXParamFloatLog p;
    p.setRange(20, 20000);
    EXPECT_NEAR(p.deNormalize(0), 20, 1e-3);
    EXPECT_NEAR(p.deNormalize(1), 20000, 0.05);
    EXPECT_NEAR(p.deNormalize(0.5f), 632.46, 0.05);
    // The position is log10(1000 / 20) / 3, as the range spans three decades: 1.699 / 3 is 0.5663.
    EXPECT_NEAR(p.transParamFromUi(1000), 0.5663, 1e-4);
    EXPECT_EQ(p.getParamText(1000), "1000.00");
}

TEST(NXParamBool, IsOnFromHalfInEveryRoad)
{
    NXParamBool p;
    EXPECT_FLOAT_EQ(p.deNormalize(0.5f), 1);
    EXPECT_FLOAT_EQ(p.deNormalize(0.4999f), 0);
    EXPECT_FLOAT_EQ(p.transParamFromUi(0.5f), 1);
    EXPECT_EQ(p.getParamText(-1), "Off");
    EXPECT_EQ(p.getParamText(0), "Off");
    EXPECT_EQ(p.getParamText(1), "On");
    p.storeValue(0.5f);
    EXPECT_FLOAT_EQ(p.readValue(), 1);
    p.offValue = -1;
    p.storeValue(0.4999f);
    EXPECT_FLOAT_EQ(p.readValue(), -1);
}

TEST(NXParamFloat, MapsLinearlyAndShowsTwoDecimals)
{
    NXParamFloat p;
    p.setRange(-18, 18);
    EXPECT_FLOAT_EQ(p.transParamFromUi(0), 0.5f);
    EXPECT_FLOAT_EQ(p.transParamFromUi(40), 1.0f);
    EXPECT_FLOAT_EQ(p.deNormalize(0.25f), -9);
    EXPECT_EQ(p.getParamText(0), "0.00");
    EXPECT_EQ(p.getParamText(-12.5f), "-12.50");
    EXPECT_EQ(p.getParamText(0.6f), "0.60");
}

TEST(NXParamFloat, SmootherApproachesTheValueInAboutTwoHundredReads)
{
    NXParamFloat p;
    p.storeValue(1.0f);
    EXPECT_FLOAT_EQ(p.smoothedValue(), 0.004999995f);
    float y = 0;
    for (int i = 1; i < 200; ++i)
        y = p.smoothedValue();
    // Each read moves 0.5% of the remaining distance, so reading changes the state. After 200
    // reads, counting the one above, 1 - 0.995^200 is about 0.633.
    EXPECT_NEAR(y, 0.633, 0.002);
}

TEST(NXParamFloat, StoredDivisorKeepsTheRealValueOnRead)
{
    NXParamFloat p;
    p.storedDivisor = 1000;
    p.storeValue(500);
    // The stored field holds the divided value, 500 / 1000, and readValue multiplies it back; code
    // that uses the field directly sees 0.5.
    EXPECT_FLOAT_EQ(p.value, 0.5f);
    EXPECT_FLOAT_EQ(p.readValue(), 500);
}
