/*
 * Turns lists of semitone distances into a constant table of 120 records, each holding twelve
 * yes-or-no tones. Each written row passes through row, which sets the tones, and the whole array
 * then passes once through numbered, which gives each record its index as id. Position is
 * therefore the key: the order of the rows decides the ids and must match the index ranges given
 * in the header, so a row inserted early shifts all that follow. Names cannot serve as a key,
 * since "sus2" stands at 5, 35 and 53.
 */
#include "music/NXScale.h"

#include <initializer_list>

namespace
{
// Makes one record from a name and its distances above the key, leaving id at 0 for numbered to
// fill in. Each distance must be 0..11, the range of the twelve flags, so wider chord tones are
// written in the lowest octave: the ninth of "add9", 14 semitones up, appears as 2, and the
// thirteenth of "13", 21 up, as 9.
constexpr NXScale row(const char* name, std::initializer_list<int> intervals)
{
    NXScale scale;
    // Only the pointer is kept, so the name must outlive the table, as the string literals below
    // do.
    scale.name = name;
    // The flags hold no order and no octave: { 0, 4, 7 } sets entries 0, 4 and 7, and a distance
    // listed twice would change nothing.
    for (const int interval : intervals)
        scale.semitones[static_cast<std::size_t>(interval)] = true;
    return scale;
}

// Rows are written without ids; the id of each is its position.
constexpr std::array<NXScale, 120> numbered(std::array<NXScale, 120> rows)
{
    // An id already in a row is overwritten; the first row named "7" becomes 2 and the second 32.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].id = static_cast<int>(i);
    return rows;
}
} // namespace

// Several rows share a set ("Augmented" and "Melodic Minor", "Dorian b2" and "Phrygian
// Dominant", "Altered" and "Dim Whole Tone") and "9", "13" and "7add11" have no fifth: the dice
// has always drawn from exactly these sets, so they are kept as they are.
const std::array<NXScale, 120> NXScale::scalePresets_ = numbered({
    row("M", { 0, 4, 7 }),
    row("m", { 0, 3, 7 }),
    row("7", { 0, 4, 7, 10 }),
    row("M7", { 0, 4, 7, 11 }),
    row("m7", { 0, 3, 7, 10 }),
    row("sus2", { 0, 2, 7 }),
    row("sus4", { 0, 5, 7 }),
    row("M6", { 0, 4, 7, 9 }),
    row("Power", { 0, 7 }),
    row("aug", { 0, 4, 8 }),
    row("dim", { 0, 3, 6 }),
    row("add9", { 0, 2, 4, 7 }),
    row("madd9", { 0, 2, 3, 7 }),
    row("m9", { 0, 2, 3, 7, 10 }),
    row("m11", { 0, 2, 3, 5, 7, 10 }),
    row("M9", { 0, 2, 4, 7, 11 }),
    row("M7b5", { 0, 4, 6, 11 }),
    row("7#9", { 0, 3, 4, 7, 10 }),
    row("7b5", { 0, 4, 6, 10 }),
    row("7b9", { 0, 1, 4, 7, 10 }),
    row("7sus4", { 0, 5, 7, 10 }),
    row("9", { 0, 2, 4, 10 }),
    row("13", { 0, 2, 4, 9, 10 }),
    row("dim7", { 0, 3, 6, 9 }),
    row("m6", { 0, 3, 7, 9 }),
    row("m7b5", { 0, 3, 6, 10 }),
    row("mM7", { 0, 3, 7, 11 }),
    row("aug7", { 0, 4, 8, 10 }),
    row("7add11", { 0, 4, 5, 10 }),
    row("6/9", { 0, 2, 4, 7, 9 }),
    row("Maj", { 0, 4, 7 }),
    row("Min", { 0, 3, 7 }),
    row("7", { 0, 4, 7, 10 }),
    row("M7", { 0, 4, 7, 11 }),
    row("m7", { 0, 3, 7, 10 }),
    row("sus2", { 0, 2, 7 }),
    row("sus4", { 0, 5, 7 }),
    row("6", { 0, 4, 7, 9 }),
    row("pow1", { 0, 7 }),
    row("pow2", { 0, 7 }),
    row("pow3", { 0, 7 }),
    row("pow4", { 0, 7 }),
    row("oct", { 0 }),
    row("aug", { 0, 4, 8 }),
    row("dim", { 0, 3, 6 }),
    row("add9", { 0, 2, 4, 7 }),
    row("madd9", { 0, 2, 3, 7 }),
    row("Root", { 0 }),
    row("Power", { 0, 7 }),
    row("M", { 0, 4, 7 }),
    row("M6", { 0, 4, 7, 9 }),
    row("6 / 9", { 0, 2, 4, 7, 9 }),
    row("6/9#11", { 0, 2, 4, 6, 7, 9 }),
    row("sus2", { 0, 2, 7 }),
    row("sus4", { 0, 5, 7 }),
    row("add9", { 0, 2, 4, 7 }),
    row("aug", { 0, 4, 8 }),
    row("dim", { 0, 3, 6 }),
    row("m", { 0, 3, 7 }),
    row("m6", { 0, 3, 7, 9 }),
    row("m7", { 0, 3, 7, 10 }),
    row("m9", { 0, 2, 3, 7, 10 }),
    row("madd9", { 0, 2, 3, 7 }),
    row("m11", { 0, 2, 3, 5, 7, 10 }),
    row("mM7", { 0, 3, 7, 11 }),
    row("7", { 0, 4, 7, 10 }),
    row("aug7", { 0, 4, 8, 10 }),
    row("7b9", { 0, 1, 4, 7, 10 }),
    row("7#9", { 0, 3, 4, 7, 10 }),
    row("7#5b9", { 0, 1, 4, 8, 10 }),
    row("7#11", { 0, 2, 4, 6, 7, 10 }),
    row("9", { 0, 2, 4, 7, 10 }),
    row("11", { 0, 2, 5, 7, 10 }),
    row("13b9", { 0, 1, 4, 7, 9, 10 }),
    row("7sus4", { 0, 5, 7, 10 }),
    row("M7", { 0, 4, 7, 11 }),
    row("M9", { 0, 2, 4, 7, 11 }),
    row("M7#5", { 0, 4, 8, 11 }),
    row("M7b5", { 0, 4, 6, 11 }),
    row("dim7", { 0, 3, 6, 9 }),
    row("m7b5", { 0, 3, 6, 10 }),
    row("Major", { 0, 2, 4, 5, 7, 9, 11 }),
    row("Minor", { 0, 2, 3, 5, 7, 8, 10 }),
    row("Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 }),
    row("Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 }),
    row("Augmented", { 0, 2, 3, 5, 7, 9, 11 }),
    row("Whole Tone", { 0, 2, 4, 6, 8, 10 }),
    row("Tritone", { 0, 1, 4, 6, 7, 10 }),
    row("Blues", { 0, 3, 5, 6, 7, 10 }),
    row("Major Pentatonic", { 0, 2, 4, 7, 9 }),
    row("Minor Pentatonic", { 0, 3, 5, 7, 10 }),
    row("Dorian", { 0, 2, 3, 5, 7, 9, 10 }),
    row("Phrygian", { 0, 1, 3, 5, 7, 8, 10 }),
    row("Lydian", { 0, 2, 4, 6, 7, 9, 11 }),
    row("Mixolydian", { 0, 2, 4, 5, 7, 9, 10 }),
    row("Locrian", { 0, 1, 3, 5, 6, 8, 10 }),
    row("Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }),
    row("Dim Whole Half", { 0, 2, 3, 5, 6, 8, 9, 11 }),
    row("Dim Half Whole", { 0, 1, 3, 4, 6, 7, 9, 10 }),
    row("Dim Whole Tone", { 0, 1, 3, 4, 6, 8, 10 }),
    row("Altered", { 0, 1, 3, 4, 6, 8, 10 }),
    row("Half Diminished", { 0, 2, 3, 5, 6, 8, 10 }),
    row("Major Locrian", { 0, 2, 4, 5, 6, 8, 10 }),
    row("Lydian Dominant", { 0, 2, 4, 6, 7, 9, 10 }),
    row("Lydian Augmented", { 0, 2, 4, 6, 8, 9, 11 }),
    row("Phrygian Dominant", { 0, 1, 4, 5, 7, 8, 10 }),
    row("Dorian b2", { 0, 1, 4, 5, 7, 8, 10 }),
    row("Bebop Dominant", { 0, 2, 4, 5, 7, 9, 10, 11 }),
    row("Bebop Major", { 0, 2, 4, 5, 7, 8, 9, 11 }),
    row("Bebop Minor", { 0, 2, 3, 4, 5, 7, 9, 10 }),
    row("Hungarian Minor", { 0, 2, 3, 6, 7, 8, 11 }),
    row("Gypsy", { 0, 2, 3, 6, 7, 8, 10 }),
    row("In", { 0, 1, 5, 7, 8 }),
    row("Insen", { 0, 1, 5, 7, 10 }),
    row("Iwato", { 0, 1, 5, 6, 10 }),
    row("Hirajoshi", { 0, 2, 3, 7, 8 }),
    row("Istrian", { 0, 1, 3, 4, 6, 7 }),
    row("Persian", { 0, 1, 4, 5, 6, 8, 11 }),
    row("Ukrainian Dorian", { 0, 2, 3, 6, 7, 9, 10 }),
    row("Enigmatic", { 0, 1, 4, 6, 8, 10, 11 }),
});
