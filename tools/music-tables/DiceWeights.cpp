/*
 * Builds the table of step weights for the dice, by style, time signature and step. build first
 * fills the rows by rule: levelWeights averages a style's fixed 4/4 row per metric level, and
 * levelOf tells which level a step has. Then it writes the fixed rows over the ruled ones, so that
 * order matters. The 4/4 rows therefore serve twice, as final rows and as the source of the other
 * signatures' weights.
 */
#include "DiceWeights.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace DiceWeights
{
namespace
{
enum Style
{
    Arp1,
    Arp2,
    Strum1,
    Strum2
};

// The values are positions in TIME_SIGNATURES and stepsPerMeasure, so they have to follow the
// order of those arrays.
enum TimeSignature
{
    TwoFour = 0,
    FourFour = 2,
    SixEight = 3,
    FourFourTriplet = 4
};

enum Level
{
    Beat,
    Eighth,
    Sixteenth,
    LevelCount
};

// Steps per measure by time signature, as the riffer lays out its grid.
constexpr std::array<int, TIME_SIGNATURES.size()> stepsPerMeasure { 8, 12, 16, 12, 12, 9, 20, 24, 28, 32, 24 };

struct FixedRow
{
    Style style;
    TimeSignature timeSignature;
    std::array<int32_t, 16> weights; // the measure's steps, the rest 0
};

// Rows players know from earlier versions; every other row follows the rule.
constexpr FixedRow fixedRows[] = {
    { Arp1, FourFour, { 0, 60, 80, 30, 90, 30, 60, 30, 60, 10, 50, 10, 60, 10, 50, 10 } },
    { Arp2, FourFourTriplet, { 0, 0, 100, 100, 0, 100, 100, 0, 100, 100, 0, 100 } },
    { Arp2, FourFour, { 0, 60, 70, 50, 5, 1, 50, 50, 1, 1, 50, 10, 80, 1, 50, 5 } },
    { Strum1, FourFour, { 0, 5, 60, 10, 30, 60, 30, 10, 70, 5, 30, 30, 90, 5, 60, 10 } },
    { Strum2, FourFour, { 0, 1, 50, 1, 90, 5, 60, 30, 1, 10, 30, 1, 1, 5, 30, 5 } },
    { Strum1, TwoFour, { 0, 5, 50, 10, 30, 80, 50, 5 } },
};

Level levelOf(int timeSignature, int step)
{
    if (std::string_view(TIME_SIGNATURES[static_cast<std::size_t>(timeSignature)]).find("Tri") !=
        std::string_view::npos)
        return step % 3 == 0 ? Beat : Eighth;
    const int beatSteps = timeSignature == SixEight ? 6 : 4;
    return step % beatSteps == 0 ? Beat : (step % 2 == 0 ? Eighth : Sixteenth);
}

const FixedRow& fourFourRow(int style)
{
    for (const auto& row : fixedRows)
        if (row.style == style && row.timeSignature == FourFour)
            return row;
    throw std::logic_error("every style has a fixed 4/4 row");
}

std::array<int32_t, LevelCount> levelWeights(int style)
{
    const auto& row = fourFourRow(style);
    std::array<int, LevelCount> sum {}, count {};
    // Step 0 is left out, since its weight of 0 would pull the beat's mean down. For Arp1 the
    // beats are steps 4, 8 and 12: (90 + 60 + 60) / 3 = 70.
    for (int step = 1; step < stepsPerMeasure[FourFour]; ++step)
    {
        const Level level = levelOf(FourFour, step);
        sum[level] += row.weights[static_cast<std::size_t>(step)];
        ++count[level];
    }
    std::array<int32_t, LevelCount> weights {};
    // Steps 1 to 15 hold 3 beats, 4 eighths and 8 sixteenths, so no count is 0.
    for (int level = 0; level < LevelCount; ++level)
        weights[level] = static_cast<int32_t>(std::lround(static_cast<double>(sum[level]) / count[level]));
    return weights;
}
} // namespace

NXDiceStepWeights build()
{
    NXDiceStepWeights table {};
    for (int style = 0; style < DICE_STYLE_COUNT; ++style)
    {
        const auto weights = levelWeights(style);
        for (int ts = 0; ts < static_cast<int>(TIME_SIGNATURES.size()); ++ts)
            for (int step = 1; step < stepsPerMeasure[static_cast<std::size_t>(ts)]; ++step)
                table[style][ts][step] = weights[levelOf(ts, step)];
    }
    // Comes last, so that a fixed row wins over the ruled one.
    for (const auto& fixed : fixedRows)
    {
        auto& row = table[fixed.style][fixed.timeSignature];
        row.fill(0);
        std::copy(fixed.weights.begin(), fixed.weights.end(), row.begin());
    }
    return table;
}
} // namespace DiceWeights
