#pragma once

// Rhythm tables of the riff dice: the relative chance that a note or strum falls on each step of
// a measure, by dice style ("Arp1", "Arp2", "Strum1", "Strum2") and time signature (the index
// into TIME_SIGNATURES). Only a measure's steps are used; the rest of a row is 0. Step 0 is 0:
// the first event is always placed there. A weight of 0 excludes the step.
// Constant; readable from any thread.

#include "music/NXConstants.h"

#include <array>
#include <cstdint>

inline constexpr int DICE_STYLE_COUNT = 4;
inline constexpr int DICE_MAX_STEPS = 32;

using NXDiceStepWeights =
    std::array<std::array<std::array<int32_t, DICE_MAX_STEPS>, TIME_SIGNATURES.size()>, DICE_STYLE_COUNT>;

extern const NXDiceStepWeights diceStepWeightsForGuitar;
