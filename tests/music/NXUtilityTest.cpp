/*
 * Pins exact results for the pitch table, the pitch ratios, the note names and the shared random
 * generator. The generator keeps its state in the static members mx_, my_ and mz_, so a draw in
 * one place changes what later callers get. Tests that draw use a fixture that sets known starting
 * values and restores the earlier ones. Both pitch tests fill the table themselves, so neither
 * relies on the other having run.
 */
#include "music/NXUtility.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// Taken during static initialisation, before any test can draw.
const uint64_t startX = NXUtility::mx_;
const uint64_t startY = NXUtility::my_;
const uint64_t startZ = NXUtility::mz_;

// Runs a test body from the generator's starting values and puts the shared state back after it.
class NXUtilityRandom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the starting values are written; the other way round, TearDown would
        // restore those instead of the earlier state.
        saved = { NXUtility::mx_, NXUtility::my_, NXUtility::mz_ };
        NXUtility::mx_ = 123456789;
        NXUtility::my_ = 362436069;
        NXUtility::mz_ = 521288629;
    }
    void TearDown() override
    {
        NXUtility::mx_ = saved[0];
        NXUtility::my_ = saved[1];
        NXUtility::mz_ = saved[2];
    }

private:
    std::array<uint64_t, 3> saved {};
};
} // namespace

TEST(NXUtility, PitchTableSpansTwoOctavesEachWay)
{
    fillPowerOf2Table();
    ASSERT_EQ(std::size(PowerOf2_), 4801u);
    EXPECT_FLOAT_EQ(PowerOf2_[0], 0.25f);
    EXPECT_EQ(PowerOf2_[2400], 1.0f);
    EXPECT_FLOAT_EQ(PowerOf2_[3600], 2.0f);
    EXPECT_EQ(PowerOf2_[4800], 4.0f);
    // Entry i is 2 to the power (i - 2400) / 1200, one entry per cent, so 2401 is one cent up.
    EXPECT_EQ(PowerOf2_[2401], std::pow(2.0f, 1.0f / 1200.0f));
    EXPECT_EQ(PowerOf2_[4799], std::pow(2.0f, 2399.0f / 1200.0f));
    for (std::size_t i = 1; i < std::size(PowerOf2_); ++i)
        ASSERT_GT(PowerOf2_[i], PowerOf2_[i - 1]) << "entry " << i;
}

TEST(NXUtility, PitchRatioUsesTheTableWithinTwoOctavesAndTruncatesToTheCent)
{
    fillPowerOf2Table();
    const struct
    {
        float semitones;
        std::size_t entry;
    } cases[] = { { 24.0f, 4800 },   { -24.0f, 0 },   { 0.0f, 2400 }, { 0.019f, 2401 },
                  { -0.019f, 2399 }, { 12.0f, 3600 }, { -7.5f, 1650 } };
    // The offset in cents is cut toward zero before 2400 is added: -0.019 semitones is -1.9 cents,
    // cut to -1, giving entry 2399. Rounding down would give 2398.
    for (const auto& c : cases)
        EXPECT_EQ(pitchRatio(c.semitones), PowerOf2_[c.entry]) << c.semitones;

    EXPECT_EQ(pitchRatio(24.01f), std::pow(2.0f, 24.01f / 12.0f));
    // Beyond 24 semitones either way no entry exists, so the power is computed directly: -36 / 12
    // is -3, and 2 to the -3 is 0.125.
    EXPECT_EQ(pitchRatio(-36.0f), 0.125f);
    EXPECT_TRUE(std::isnan(pitchRatio(std::nanf(""))));
}

TEST(NXUtility, NoteNamesCountOctavesFromNote24)
{
    const struct
    {
        int note;
        const char* name;
    } cases[] = { { 60, "C3(60)" }, { 61, "C#3(61)" },  { 24, "C0(24)" },  { 23, "B-1(23)" },   { 12, "C-1(12)" },
                  { 0, "C-2(0)" },  { 127, "G8(127)" }, { -1, "B-3(-1)" }, { -12, "C-3(-12)" }, { -13, "B-4(-13)" } };
    // The octave is the note divided by 12, rounded down, minus 2. Note -13 rounds down to -2 and
    // gives octave -4; plain integer division would cut to -1 and give -3.
    for (const auto& c : cases)
        EXPECT_EQ(NXUtility::getNoteName(c.note), c.name);
}

TEST(NXUtility, RandomGeneratorStartsFromMarsagliasValues)
{
    EXPECT_EQ(startX, 123456789u);
    EXPECT_EQ(startY, 362436069u);
    EXPECT_EQ(startZ, 521288629u);
}

TEST_F(NXUtilityRandom, FirstDrawsOnSixtyFourBitWords)
{
    const uint64_t expected[] = { 10596601668567ull, 60441451194812ull, 34516354845907ull, 1887644344804458036ull,
                                  4892009216411114996ull };
    for (const uint64_t value : expected)
        EXPECT_EQ(NXUtility::xorshf96(), value);
}

TEST_F(NXUtilityRandom, SpreadOfZeroIsAlwaysZeroButStillDraws)
{
    EXPECT_EQ(NXUtility::randomSpread(0), 0);
    // The third word holds the newest draw, here the first of the expected sequence, so a zero
    // spread still moves later draws along by one.
    EXPECT_EQ(NXUtility::mz_, 10596601668567ull);
}

TEST_F(NXUtilityRandom, SpreadAndChoiceMapTheDrawIntoTheirRange)
{
    // The first draw mod 101 is 64, so a spread of 50 gives 14; the second draw mod 6 is 2.
    EXPECT_EQ(NXUtility::randomSpread(50), 14);
    EXPECT_EQ(NXUtility::randomChoice(6), 2);
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t spread = NXUtility::randomSpread(3);
        ASSERT_GE(spread, -3);
        ASSERT_LE(spread, 3);
        const int32_t choice = NXUtility::randomChoice(5);
        ASSERT_GE(choice, 0);
        ASSERT_LT(choice, 5);
    }
    // A remainder by zero is undefined in C++, so a choice among none has to be answered without
    // taking one.
    EXPECT_EQ(NXUtility::randomChoice(0), 0);
}
