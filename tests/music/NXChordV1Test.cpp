/*
 * Checks how a chord finds its name, voicing and frets from three sides: from a set of notes, from
 * a given name, and from frets drawn on the chord map. chordWith plants recognisable frets and a
 * marker index, so a test can tell a field that was written from one that was left alone. The
 * detection cases form a table run by one parameterised test, while the later tests set the fields
 * themselves and then call the update they examine.
 */
#include "music/NXChordV1.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
constexpr int standardTuning[6] { 40, 45, 50, 55, 59, 64 };
constexpr NXChordFrets cMajorOpen { -1, 3, 2, 0, 1, 0 };
// Five frets between the lowest and highest finger, more than a preset chord may span, so these
// cannot pass for preset frets.
constexpr NXChordFrets untouched { 1, 2, 3, 4, 5, 6 };

NXChordV1 chordWith(const NXChordFrets& frets)
{
    NXChordV1 chord;
    chord.frets = frets;
    chord.presetIndex = 999;
    return chord;
}

struct DetectCase
{
    const char* what;
    // Order matters: { 48, 52 } is read from C as a major chord, { 52, 48 } from E as an augmented
    // one.
    std::vector<int> notes;
    // With 0 candidates the chord stays unnamed even when the notes form a full triad.
    int candidates;
    const char* root;
    const char* type;
    int voicing;

    // The test framework prints the parameter through this, so a failure shows the description.
    friend std::ostream& operator<<(std::ostream& out, const DetectCase& c) { return out << c.what; }
};

class DetectWithoutPresets : public ::testing::TestWithParam<DetectCase>
{
};

TEST_P(DetectWithoutPresets, NamesRootTypeAndInversion)
{
    const auto& c = GetParam();
    NXChordV1 chord = chordWith(untouched);
    chord.detectChord(c.candidates, c.notes, false);
    EXPECT_EQ(chord.root, c.root);
    EXPECT_EQ(chord.type, c.type);
    EXPECT_EQ(chord.voicing, c.voicing);
    if (chord.isUser())
    {
        EXPECT_EQ(chord.frets, untouched) << "an unrecognised chord keeps its frets";
        EXPECT_EQ(chord.presetIndex, 999);
    }
    else
    {
        // Rebuilt from the expected names, so the table needs no index column: C, "Maj", voicing 1
        // gives 0 * 36 + 0 * 3 + 1 = 1.
        const int index =
            chordPresetIndex(indexOfName(CHORD_TYPE_NAMES, c.type), indexOfName(NOTE_NAMES, c.root), c.voicing);
        EXPECT_EQ(chord.presetIndex, index);
        EXPECT_EQ(chord.frets, chordPresets[static_cast<size_t>(index)]) << "the preset of that inversion";
    }
}

// The voicing tells which chord tone is lowest: 0 the root, 1 the next tone, 2 the one after; 3 is
// the hand-set value that goes with "User". In the pair 52, 48 the C lies 8 semitones above E once
// octaves are dropped, an interval "aug" holds and "Maj" does not.
const DetectCase detectCases[] = {
    { "C E G", { 48, 52, 55 }, 3, "C", "Maj", 0 },
    { "E G C, E lowest: first inversion", { 52, 55, 60 }, 3, "C", "Maj", 1 },
    { "G C E, G lowest: second inversion", { 55, 60, 64 }, 3, "C", "Maj", 2 },
    { "root and fifth", { 48, 55 }, 2, "C", "5", 0 },
    { "major third, lower note first: part of a major chord", { 48, 52 }, 2, "C", "Maj", 0 },
    { "major third, upper note first: augmented on the upper, C in the bass", { 52, 48 }, 2, "E", "aug", 2 },
    { "minor third", { 48, 51 }, 2, "C", "min", 0 },
    { "a 7sus2 shape: that row has no chord type, so 9", { 48, 50, 55, 58 }, 4, "C", "9", 0 },
    { "bass below the root's first octave", { 5, 9, 12 }, 3, "F", "Maj", 0 },
    { "a single note names a user chord", { 50 }, 1, "D", "User", 3 },
    { "no candidates", { 48, 52, 55 }, 0, "C", "User", 3 },
    { "no notes", {}, 0, "C", "User", 3 },
    { "a cluster no shape holds", { 48, 49, 50 }, 3, "C", "User", 3 },
};

INSTANTIATE_TEST_SUITE_P(Cases, DetectWithoutPresets, ::testing::ValuesIn(detectCases));

TEST(NXChordV1, PresetFretsFollowTypeRootAndVoicing)
{
    NXChordV1 chord = chordWith(untouched);
    chord.root = "A";
    chord.type = "min";
    chord.voicing = 1;
    chord.updatePresetIndexAndFrets();
    // 1 * 36 + 9 * 3 + 1 = 64.
    EXPECT_EQ(chord.presetIndex, chordPresetIndex(1, 9, 1));
    EXPECT_EQ(chord.frets, (NXChordFrets { 5, 7, 7, 5, 5, 5 }));

    chord.voicing = NXChordV1::userVoicing;
    chord.frets = untouched;
    chord.updatePresetIndexAndFrets();
    EXPECT_EQ(chord.presetIndex, chordPresetIndex(1, 9, 0)) << "a hand-set voicing counts as voicing 0";
    EXPECT_EQ(chord.frets, untouched);
}

TEST(NXChordV1, AMissingNameKeepsTheFretsAndReadsNoPreset)
{
    NXChordV1 chord = chordWith(untouched);
    chord.root = "";
    chord.updatePresetIndexAndFrets();
    // Type 0 and voicing 0 leave only the root's share, -1 * 3. Such an index lies before the
    // table and must not be used to read it.
    EXPECT_EQ(chord.presetIndex, -3) << "the missing root counts as -1";
    EXPECT_EQ(chord.frets, untouched);

    chord.root = "C";
    chord.type = "";
    chord.voicing = -7; // a damaged file
    chord.updatePresetIndexAndFrets();
    EXPECT_EQ(chord.frets, untouched);
}

TEST(NXChordV1, TheChordMapNamesThePresetItsFretsEqual)
{
    NXChordV1 chord = chordWith(cMajorOpen);
    chord.type = "User";
    chord.voicing = NXChordV1::userVoicing;
    // Strings 1 to 5 sound 48, 52, 55, 60 and 64, and the frets equal preset 0, so the "User" name
    // gives way.
    chord.updateChordFromChordmap(standardTuning);
    EXPECT_EQ(chord.root, "C");
    EXPECT_EQ(chord.type, "Maj");
    EXPECT_EQ(chord.voicing, 0);
    EXPECT_EQ(chord.presetIndex, 0);
    EXPECT_EQ(chord.frets, cMajorOpen);
}

TEST(NXChordV1, DrawnFretsThatEqualNoPresetStayAsDrawn)
{
    constexpr NXChordFrets drawn { -1, 3, 2, 0, 1, 3 }; // C major with G on top
    NXChordV1 chord = chordWith(drawn);
    chord.updateChordFromChordmap(standardTuning);
    EXPECT_EQ(chord.root, "C");
    EXPECT_EQ(chord.type, "Maj");
    EXPECT_EQ(chord.voicing, NXChordV1::userVoicing);
    EXPECT_EQ(chord.frets, drawn);
    // The name was found, but no preset was taken, so the marker is still there.
    EXPECT_EQ(chord.presetIndex, 999);
}

TEST(NXChordV1, OnlyTheLowerFourStringsOfferARoot)
{
    // E on string 1, G on string 3 and C on the top string: C major, but C is no candidate and
    // neither E nor G roots a shape that holds all three.
    NXChordV1 chord = chordWith({ -1, 7, -1, 0, -1, 8 });
    // The notes are 45 + 7 = 52, 55 and 64 + 8 = 72.
    chord.updateChordFromChordmap(standardTuning);
    EXPECT_EQ(chord.type, "User");
    EXPECT_EQ(chord.voicing, NXChordV1::userVoicing);

    chord.frets = { 8, 7, -1, 0, -1, -1 }; // the same notes, C on the lowest string
    chord.updateChordFromChordmap(standardTuning);
    EXPECT_EQ(chord.root, "C");
    EXPECT_EQ(chord.type, "Maj");
}

TEST(NXChordV1, ChordNotesAreTheRootAndItsChordTones)
{
    const auto notesOf = [](const char* root, const char* type)
    {
        NXChordV1 chord;
        chord.root = root;
        chord.type = type;
        return chord.getChordNotes();
    };
    // Notes are built up from 36 + root index: 36 + 9 = 45, then 3 and 7 semitones above it.
    EXPECT_EQ(notesOf("A", "min"), (std::vector<int> { 45, 48, 52 }));
    EXPECT_EQ(notesOf("C", "7"), (std::vector<int> { 36, 40, 43, 46 }));
    EXPECT_EQ(notesOf("D", "User"), (std::vector<int> { 38 }));
    // 36 - 1 = 35, and the fifth 7 above it.
    EXPECT_EQ(notesOf("", "5"), (std::vector<int> { 35, 42 })) << "no root name counts as index -1";
}
} // namespace
