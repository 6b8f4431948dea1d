/*
 * Checks the whole preset list of NXScale against a table written out by hand: its length, its
 * order, and the id, name and semitones of each entry. The table gives a set as text such as "0 4
 * 7", while a preset holds twelve flags, so setText turns the flags into the same text before the
 * two are compared. Rows and presets are matched by position alone, so adding, removing or moving
 * a preset means making the same change at the same place in the table.
 */
#include "music/NXScale.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes the indices of the set flags as text, so a mismatch prints as two readable lists. Flags
// 0, 4 and 7 give "0 4 7"; no flag set gives an empty string.
std::string setText(const std::array<bool, 12>& semitones)
{
    std::string text;
    // Counting upwards yields ascending numbers, as the table has them. The space is added only
    // once text holds a number, so there is none at the front.
    for (std::size_t i = 0; i < semitones.size(); ++i)
        if (semitones[i])
            text += (text.empty() ? "" : " ") + std::to_string(i);
    return text;
}

struct Row
{
    // Not unique: "M7" stands in three places of the table, so a row can't be looked up by name.
    const char* name;
    // Must have exactly the form setText produces, ascending with single spaces, because the
    // comparison is between strings and not between sets.
    const char* set;
};

// The table as the dice panel lists it: name and the semitones above the key.
const Row expected[] = {
    { "M", "0 4 7" },
    { "m", "0 3 7" },
    { "7", "0 4 7 10" },
    { "M7", "0 4 7 11" },
    { "m7", "0 3 7 10" },
    { "sus2", "0 2 7" },
    { "sus4", "0 5 7" },
    { "M6", "0 4 7 9" },
    { "Power", "0 7" },
    { "aug", "0 4 8" },
    { "dim", "0 3 6" },
    { "add9", "0 2 4 7" },
    { "madd9", "0 2 3 7" },
    { "m9", "0 2 3 7 10" },
    { "m11", "0 2 3 5 7 10" },
    { "M9", "0 2 4 7 11" },
    { "M7b5", "0 4 6 11" },
    { "7#9", "0 3 4 7 10" },
    { "7b5", "0 4 6 10" },
    { "7b9", "0 1 4 7 10" },
    { "7sus4", "0 5 7 10" },
    { "9", "0 2 4 10" },
    { "13", "0 2 4 9 10" },
    { "dim7", "0 3 6 9" },
    { "m6", "0 3 7 9" },
    { "m7b5", "0 3 6 10" },
    { "mM7", "0 3 7 11" },
    { "aug7", "0 4 8 10" },
    { "7add11", "0 4 5 10" },
    { "6/9", "0 2 4 7 9" },

    { "Maj", "0 4 7" },
    { "Min", "0 3 7" },
    { "7", "0 4 7 10" },
    { "M7", "0 4 7 11" },
    { "m7", "0 3 7 10" },
    { "sus2", "0 2 7" },
    { "sus4", "0 5 7" },
    { "6", "0 4 7 9" },
    { "pow1", "0 7" },
    { "pow2", "0 7" },
    { "pow3", "0 7" },
    { "pow4", "0 7" },
    { "oct", "0" },
    { "aug", "0 4 8" },
    { "dim", "0 3 6" },
    { "add9", "0 2 4 7" },
    { "madd9", "0 2 3 7" },

    { "Root", "0" },
    { "Power", "0 7" },
    { "M", "0 4 7" },
    { "M6", "0 4 7 9" },
    { "6 / 9", "0 2 4 7 9" },
    { "6/9#11", "0 2 4 6 7 9" },
    { "sus2", "0 2 7" },
    { "sus4", "0 5 7" },
    { "add9", "0 2 4 7" },
    { "aug", "0 4 8" },
    { "dim", "0 3 6" },
    { "m", "0 3 7" },
    { "m6", "0 3 7 9" },
    { "m7", "0 3 7 10" },
    { "m9", "0 2 3 7 10" },
    { "madd9", "0 2 3 7" },
    { "m11", "0 2 3 5 7 10" },
    { "mM7", "0 3 7 11" },
    { "7", "0 4 7 10" },
    { "aug7", "0 4 8 10" },
    { "7b9", "0 1 4 7 10" },
    { "7#9", "0 3 4 7 10" },
    { "7#5b9", "0 1 4 8 10" },
    { "7#11", "0 2 4 6 7 10" },
    { "9", "0 2 4 7 10" },
    { "11", "0 2 5 7 10" },
    { "13b9", "0 1 4 7 9 10" },
    { "7sus4", "0 5 7 10" },
    { "M7", "0 4 7 11" },
    { "M9", "0 2 4 7 11" },
    { "M7#5", "0 4 8 11" },
    { "M7b5", "0 4 6 11" },
    { "dim7", "0 3 6 9" },
    { "m7b5", "0 3 6 10" },

    { "Major", "0 2 4 5 7 9 11" },
    { "Minor", "0 2 3 5 7 8 10" },
    { "Harmonic Minor", "0 2 3 5 7 8 11" },
    { "Melodic Minor", "0 2 3 5 7 9 11" },
    { "Augmented", "0 2 3 5 7 9 11" },
    { "Whole Tone", "0 2 4 6 8 10" },
    { "Tritone", "0 1 4 6 7 10" },
    { "Blues", "0 3 5 6 7 10" },
    { "Major Pentatonic", "0 2 4 7 9" },
    { "Minor Pentatonic", "0 3 5 7 10" },
    { "Dorian", "0 2 3 5 7 9 10" },
    { "Phrygian", "0 1 3 5 7 8 10" },
    { "Lydian", "0 2 4 6 7 9 11" },
    { "Mixolydian", "0 2 4 5 7 9 10" },
    { "Locrian", "0 1 3 5 6 8 10" },
    { "Chromatic", "0 1 2 3 4 5 6 7 8 9 10 11" },
    { "Dim Whole Half", "0 2 3 5 6 8 9 11" },
    { "Dim Half Whole", "0 1 3 4 6 7 9 10" },
    { "Dim Whole Tone", "0 1 3 4 6 8 10" },
    { "Altered", "0 1 3 4 6 8 10" },
    { "Half Diminished", "0 2 3 5 6 8 10" },
    { "Major Locrian", "0 2 4 5 6 8 10" },
    { "Lydian Dominant", "0 2 4 6 7 9 10" },
    { "Lydian Augmented", "0 2 4 6 8 9 11" },
    { "Phrygian Dominant", "0 1 4 5 7 8 10" },
    { "Dorian b2", "0 1 4 5 7 8 10" },
    { "Bebop Dominant", "0 2 4 5 7 9 10 11" },
    { "Bebop Major", "0 2 4 5 7 8 9 11" },
    { "Bebop Minor", "0 2 3 4 5 7 9 10" },
    { "Hungarian Minor", "0 2 3 6 7 8 11" },
    { "Gypsy", "0 2 3 6 7 8 10" },
    { "In", "0 1 5 7 8" },
    { "Insen", "0 1 5 7 10" },
    { "Iwato", "0 1 5 6 10" },
    { "Hirajoshi", "0 2 3 7 8" },
    { "Istrian", "0 1 3 4 6 7" },
    { "Persian", "0 1 4 5 6 8 11" },
    { "Ukrainian Dorian", "0 2 3 6 7 9 10" },
    { "Enigmatic", "0 1 4 6 8 10 11" },
};
} // namespace

TEST(NXScale, PresetsAreTheDicePanelsTableInOrder)
{
    const auto& presets = NXScale::scalePresets_;
    // Has to stop the test on a mismatch: the loop runs to presets.size() and uses the same index
    // in expected, so a longer preset list would read past the array.
    ASSERT_EQ(std::size(expected), presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        // Names and sets repeat, so a failure needs the index to tell which row it means.
        SCOPED_TRACE("preset " + std::to_string(i));
        // The id equals the position in the list, counted from 0 without gaps.
        EXPECT_EQ(presets[i].id, static_cast<int>(i));
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(presets[i].name, expected[i].name);
        EXPECT_EQ(setText(presets[i].semitones), expected[i].set);
        // Every preset contains the key itself, semitone 0, whatever the table says.
        EXPECT_TRUE(presets[i].semitones[0]);
    }
}
