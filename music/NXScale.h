#pragma once

// Named chord shapes and scales from which the riff dice draws its notes and which the dice
// panel offers. Constant; readable from any thread.

#include <array>

struct NXScale
{
    // Equals the record's index in scalePresets_.
    int id = 0;
    const char* name = "";
    // semitones[i]: the tone i semitones above the key belongs to the set; [0] is always set.
    std::array<bool, 12> semitones {};

    // 0..29 the chord types in chord-type order without "User", 30..46 a short chord list with
    // power-chord and octave shapes, 47..80 chord shapes and intervals, 81..119 scales.
    static const std::array<NXScale, 120> scalePresets_;
};
