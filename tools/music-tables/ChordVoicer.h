#pragma once

// The voicing rule behind the chord presets that are not fixed shapes.
//
// A shape is playable when:
//   - the sounding strings are adjacent (no muted string between two played ones) and at least
//     three of them sound;
//   - its lowest note is the root;
//   - every chord tone sounds, except that the fifth may be left out of five-tone chords;
//   - its fretted notes lie within four frets (highest - lowest <= 3) and no higher than
//     MAX_FRET, and open strings appear only in shapes whose highest fret is 4 or lower;
//   - it needs at most four fingers: one per fretted note, except that the notes on one fret
//     share a finger (a barre) when no string between them sounds lower.
// Each playable shape has a cost, lower is better:
//   3 per finger + 4 per silent string + 8 for a left-out fifth + 3 per fret of stretch
//   + 2 per fret of the lowest fretted fret (shapes low on the neck first).
// Voicing 0 is the cheapest shape whose lowest fretted fret is at most 4. Voicings 1 and 2 are
// each the cheapest shape without open strings that starts and ends higher on the neck than the
// voicing before it and differs from every earlier voicing on at least three strings; where the
// neck runs out, the cheapest shape that differs so, anywhere. Ties go to the lower position,
// then to the lower frets string by string.
//
// The arpeggio variant keeps the played strings and gives each muted one the chord tone on it
// nearest to the shape's fretted range (the lower fret on a tie).

#include "music/NXChordPresets.h"

#include <array>

namespace ChordVoicer
{
inline constexpr std::array<int, 6> STANDARD_TUNING { 40, 45, 50, 55, 59, 64 };
inline constexpr int MAX_FRET = 15;

// The three voicings of a chord given by its root pitch class and interval mask.
std::array<NXChordFrets, CHORD_VOICINGS> voicings(int root, int mask);

// The arpeggio variant of a chord row.
NXChordFrets arpeggioVariant(const NXChordFrets& chord, int root, int mask);
} // namespace ChordVoicer
