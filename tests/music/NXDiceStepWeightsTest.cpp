/*
 * Checks the step weights that the dice use for each playing style and time signature. Some rows
 * are quoted and compared exactly; the others are generated and are held to rules about range,
 * padding and emphasis. Rows have a fixed width, so the steps beyond a measure have to be zero.
 */
#include "music/NXDiceStepWeights.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Indexed like TIME_SIGNATURES: four steps per quarter note, or three in the triplet signatures,
// so "4/4Tri" has 4 * 3 = 12.
constexpr std::array<int, 11> stepsPerMeasure { 8, 12, 16, 12, 12, 9, 20, 24, 28, 32, 24 };

struct QuotedRow
{
    int style;
    int timeSignature;
    std::vector<int32_t> weights;
};

constexpr int arp1 = 0, arp2 = 1, strum1 = 2, strum2 = 3;
constexpr int twoFour = 0, fourFour = 2, fourFourTriplet = 4;

const QuotedRow quotedRows[] = {
    { arp1, fourFour, { 0, 60, 80, 30, 90, 30, 60, 30, 60, 10, 50, 10, 60, 10, 50, 10 } },
    { arp2, fourFourTriplet, { 0, 0, 100, 100, 0, 100, 100, 0, 100, 100, 0, 100 } },
    { arp2, fourFour, { 0, 60, 70, 50, 5, 1, 50, 50, 1, 1, 50, 10, 80, 1, 50, 5 } },
    { strum1, fourFour, { 0, 5, 60, 10, 30, 60, 30, 10, 70, 5, 30, 30, 90, 5, 60, 10 } },
    { strum2, fourFour, { 0, 1, 50, 1, 90, 5, 60, 30, 1, 10, 30, 1, 1, 5, 30, 5 } },
    { strum1, twoFour, { 0, 5, 50, 10, 30, 80, 50, 5 } },
};

bool isQuoted(int style, int timeSignature)
{
    for (const auto& row : quotedRows)
        if (row.style == style && row.timeSignature == timeSignature)
            return true;
    return false;
}
} // namespace

TEST(NXDiceStepWeights, KeepsTheHandedDownRows)
{
    for (const auto& quoted : quotedRows)
    {
        const auto& row = diceStepWeightsForGuitar[quoted.style][quoted.timeSignature];
        // A quoted row lists just the steps of its measure, so only that many leading entries are
        // compared.
        EXPECT_EQ(std::vector<int32_t>(row.begin(), row.begin() + static_cast<long>(quoted.weights.size())),
                  quoted.weights)
            << "style " << quoted.style << ", " << TIME_SIGNATURES[quoted.timeSignature];
    }
}

TEST(NXDiceStepWeights, EveryRowFitsItsMeasure)
{
    for (int style = 0; style < DICE_STYLE_COUNT; ++style)
        for (int ts = 0; ts < static_cast<int>(TIME_SIGNATURES.size()); ++ts)
        {
            SCOPED_TRACE("style " + std::to_string(style) + ", " + TIME_SIGNATURES[ts]);
            const auto& row = diceStepWeightsForGuitar[style][ts];
            // The first step has weight 0 in every row, quoted or not.
            EXPECT_EQ(row[0], 0);
            for (int step = 1; step < DICE_MAX_STEPS; ++step)
            {
                if (step >= stepsPerMeasure[ts])
                {
                    EXPECT_EQ(row[step], 0) << "step " << step;
                }
                else if (!isQuoted(style, ts)) // a generated row leaves no step out
                {
                    EXPECT_TRUE(row[step] >= 1 && row[step] <= 100) << "step " << step;
                }
            }
        }
}

TEST(NXDiceStepWeights, GeneratedRowsFavourTheBeat)
{
    // "3/4" in "Arp1": beats weigh as the mean of the 4/4 row's beats, and so on down.
    const auto& row = diceStepWeightsForGuitar[arp1][1];
    // The quoted 4/4 row has 90, 60 and 60 on its beats: 210 / 3 = 70. Its half-beats average 240
    // / 4 = 60, and the steps between them 190 / 8, rounded to 24.
    EXPECT_EQ(row[4], 70);
    EXPECT_EQ(row[2], 60);
    EXPECT_EQ(row[1], 24);
    // "8/4Tri" in "Strum1": beats and triplet off-beats.
    const auto& triplets = diceStepWeightsForGuitar[strum1][10];
    // Step 3 is the second beat, as a triplet beat has three steps. The quoted 4/4 row gives (30 +
    // 70 + 90) / 3 = 63 for beats and 180 / 4 = 45 for off-beats.
    EXPECT_EQ(triplets[3], 63);
    EXPECT_EQ(triplets[4], 45);
}
