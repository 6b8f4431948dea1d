#pragma once

// The rhythm rule behind the dice step weights that are not fixed rows.
//
// Every step of a measure has a metric level:
//   - triplet signatures (three steps a beat): the beat (step mod 3 = 0), else an off-beat;
//   - "6/8" (sixteenth steps, beats of a dotted quarter): the beat (step mod 6 = 0), an eighth
//     (even step), else a sixteenth;
//   - the other signatures (sixteenth steps): the beat (step mod 4 = 0), an eighth (even step),
//     else a sixteenth.
// A style weighs a level by the mean weight, rounded, of that level's steps in its fixed "4/4"
// row, so each style keeps the feel of its own 4/4 pattern; a triplet off-beat weighs as an
// eighth. Step 0 and steps beyond the measure are 0.

#include "music/NXDiceStepWeights.h"

namespace DiceWeights
{
NXDiceStepWeights build();
} // namespace DiceWeights
