#pragma once

// Preset fret shapes of every chord type, root and voicing on a standard-tuned guitar.
// Constant; readable from any thread.
//
// A row holds the frets of strings 0 (lowest, open note 40) to 5 (highest, open note 64).
// chordPresets: -1 marks a string that is not played. arpChordPresets: the same shape with a
// fret on every string, for arpeggio keys that reach a string the chord leaves out.
// The "User" type has all frets 0 in both tables.

#include "music/NXConstants.h"

#include <array>
#include <cstdint>

using NXChordFrets = std::array<int32_t, 6>;

inline constexpr int CHORD_VOICINGS = 3;
inline constexpr int CHORD_PRESET_COUNT =
    static_cast<int>(CHORD_TYPE_NAMES.size() * NOTE_NAMES.size()) * CHORD_VOICINGS;

// Row of a chord in both tables: the index NXChordV1 keeps as its preset index.
constexpr int chordPresetIndex(int type, int root, int voicing)
{
    return type * static_cast<int>(NOTE_NAMES.size()) * CHORD_VOICINGS + root * CHORD_VOICINGS + voicing;
}

extern const std::array<NXChordFrets, CHORD_PRESET_COUNT> chordPresets;
extern const std::array<NXChordFrets, CHORD_PRESET_COUNT> arpChordPresets;
