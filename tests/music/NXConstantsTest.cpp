/*
 * Pins down the shared music tables, which are read both by position and by name. Name tables are
 * compared whole with literal lists, so a moved or respelled entry shows up. Chord masks are also
 * rebuilt from their intervals and the detune cents from their formula, which guards against a
 * slip in the literals. The remaining tests cover lookups just outside a table and the texts that
 * depend on the platform.
 */
#include "music/NXConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Turned into strings so that the comparison is by text; comparing the const char* entries would
// compare addresses.
template <std::size_t N> std::vector<std::string> texts(const std::array<const char*, N>& table)
{
    return { table.begin(), table.end() };
}

using Texts = std::vector<std::string>;
} // namespace

TEST(NXConstants, NameTablesKeepTheirStoredOrderAndSpelling)
{
    EXPECT_EQ(texts(NOTE_NAMES), (Texts { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }));
    EXPECT_EQ(texts(NOTE_NAMES_DETECT),
              (Texts { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "--" }));
    EXPECT_EQ(texts(CATEGORIES), (Texts { "Rock", "Pop", "Metal", "Jazz", "Blues", "Funk", "Folk", "R&B", "Country",
                                          "Alternative", "Classical", "Reggae", "Other" }));
    EXPECT_EQ(texts(QUANTIZES), (Texts { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" }));
    EXPECT_EQ(texts(TIME_SIGNATURES),
              (Texts { "2/4", "3/4", "4/4", "6/8", "4/4Tri", "3/4Tri", "5/4", "6/4", "7/4", "8/4", "8/4Tri" }));
    // A name's position is the chord type number that preset indices are built from, so an entry
    // put in the middle would shift the rows of those behind it.
    EXPECT_EQ(texts(CHORD_TYPE_NAMES),
              (Texts { "Maj",  "min",   "7",  "M7",   "m7",  "sus2", "sus4",   "6",   "5",   "aug",   "dim",
                       "add9", "madd9", "m9", "m11",  "M9",  "M7b5", "7#9",    "7b5", "7b9", "7sus4", "9",
                       "13",   "dim7",  "m6", "m7b5", "mM7", "aug7", "7add11", "6/9", "User" }));
    EXPECT_EQ(texts(CHORD_POS_NAMES), (Texts { "1", "2", "3", "User" }));
    EXPECT_EQ(texts(riffNoteDispTypes),
              (Texts { "Fret", "Pitch", "Pitch & Fret", "Velocity", "Duration", "Off Velocity" }));
    EXPECT_EQ(texts(KeyboardSkinNames), (Texts { "Flat Keys", "Control Keys", "Seaboard Keys" }));
    // The user type is the last entry, at index 30.
    EXPECT_EQ(CHORD_TYPE_NAMES[USER_CHORD_TYPE], std::string("User"));
}

TEST(NXConstants, ShortcutTextsFollowThePlatform)
{
#if !defined(__APPLE__)
    // One text opens the bracket and the other closes it, so together they read "(Ctrl + Backspace
    // / Delete)".
    EXPECT_STREQ(cmdName, "(Ctrl + ");
    EXPECT_STREQ(deleteName, "Backspace / Delete)");
#else
    EXPECT_STREQ(cmdName, "(Cmd + ");
    EXPECT_STREQ(deleteName, "Delete)");
#endif
}

TEST(NXConstants, GuardedLookupsGiveEmptyTextOrMinusOneOutsideATable)
{
    // Index 12 exists in this table only, because of the extra "--"; in NOTE_NAMES it is already
    // one past the end.
    EXPECT_STREQ(nameAt(NOTE_NAMES_DETECT, 12), "--");
    EXPECT_STREQ(nameAt(NOTE_NAMES, 12), "");
    EXPECT_STREQ(nameAt(NOTE_NAMES, -1), "");
    EXPECT_STREQ(nameAt(CHORD_TYPE_NAMES, 29), "6/9");
    EXPECT_EQ(indexOfName(CHORD_TYPE_NAMES, "7add11"), 28);
    // Notes are spelled with sharps only, so a flat name is not found.
    EXPECT_EQ(indexOfName(NOTE_NAMES, "Db"), -1);
    // This shape is known to stdChords but is no chord type, hence -1.
    EXPECT_EQ(indexOfName(CHORD_TYPE_NAMES, "7sus2"), -1);
}

TEST(NXConstants, StdChordsAreSearchedInTheGivenListsAndOrder)
{
    struct Row
    {
        int list;
        const char* name;
        // Bit n stands for a tone n semitones above the root, which has no bit itself: "Maj" is 1
        // << 4 plus 1 << 7, 16 + 128 = 144.
        int mask;
        std::vector<int> intervals;
    };
    // The order matters as well as the content: C and E alone fit "Maj", "aug", "7" and others,
    // and chord detection is expected to answer "Maj", which stands before them.
    const Row expected[] = {
        { 0, "5", 128, { 7 } },
        { 1, "Maj", 144, { 4, 7 } },
        { 1, "min", 136, { 3, 7 } },
        { 1, "sus2", 132, { 2, 7 } },
        { 1, "sus4", 160, { 5, 7 } },
        { 1, "aug", 272, { 4, 8 } },
        { 1, "dim", 72, { 3, 6 } },
        { 1, "7", 1168, { 4, 7, 10 } },
        { 1, "M7", 2192, { 4, 7, 11 } },
        { 1, "m7", 1160, { 3, 7, 10 } },
        { 2, "6", 656, { 4, 7, 9 } },
        { 2, "m6", 648, { 3, 7, 9 } },
        { 2, "add9", 148, { 2, 4, 7 } },
        { 2, "madd9", 140, { 2, 3, 7 } },
        { 2, "7sus2", 1156, { 2, 7, 10 } },
        { 2, "7sus4", 1184, { 5, 7, 10 } },
        { 2, "aug7", 1296, { 4, 8, 10 } },
        { 2, "dim7", 584, { 3, 6, 9 } },
        { 2, "7b5", 1104, { 4, 6, 10 } },
        { 2, "M7b5", 2128, { 4, 6, 11 } },
        { 2, "m7b5", 1096, { 3, 6, 10 } },
        { 2, "mM7", 2184, { 3, 7, 11 } },
        { 2, "7b9", 1170, { 1, 4, 7, 10 } },
        { 2, "7#9", 1176, { 3, 4, 7, 10 } },
        { 2, "9", 1172, { 2, 4, 7, 10 } },
        { 2, "M9", 2196, { 2, 4, 7, 11 } },
        { 2, "m9", 1164, { 2, 3, 7, 10 } },
        { 2, "m11", 1192, { 3, 5, 7, 10 } },
        { 2, "7add11", 1200, { 4, 5, 7, 10 } },
        { 2, "13", 1680, { 4, 7, 9, 10 } },
        { 2, "6/9", 660, { 2, 4, 7, 9 } },
    };
    // Stops the test on a length mismatch, since the loop below would read past the end of
    // expected.
    ASSERT_EQ(std::size(expected), stdChords.size());
    for (std::size_t i = 0; i < stdChords.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(stdChords[i].list, expected[i].list);
        EXPECT_STREQ(stdChords[i].name, expected[i].name);
        EXPECT_EQ(stdChords[i].mask, expected[i].mask);
        // The masks are written twice, as a number and as intervals, and both must agree: "7#9" is
        // 8 + 16 + 128 + 1024 = 1176.
        int fromIntervals = 0;
        for (const int interval : expected[i].intervals)
            fromIntervals |= 1 << interval;
        EXPECT_EQ(stdChords[i].mask, fromIntervals);
    }
}

TEST(NXConstants, EveryChordTypeButUserHasAStdChordMask)
{
    for (int type = 0; type < USER_CHORD_TYPE; ++type)
        EXPECT_NE(stdChordMask(CHORD_TYPE_NAMES[static_cast<std::size_t>(type)]), 0) << CHORD_TYPE_NAMES[type];
    // 0 doubles as the answer for a name that has no shape.
    EXPECT_EQ(stdChordMask("User"), 0);
    EXPECT_EQ(stdChordMask("7sus2"), 1156);
}

TEST(NXConstants, StrumNotes)
{
    // The keys rise but leave gaps (73, 75, 80 and 82 are absent), so a key's position cannot be
    // found by subtracting 72.
    EXPECT_EQ(STRUM_NOTES, (std::array<int32_t, 8> { 72, 74, 76, 77, 78, 79, 81, 83 }));
}

TEST(NXConstants, MasterDetuneIsTheRoundedCentsFrom420To460Hz)
{
    // One entry per whole hertz, both ends included: 460 - 420 + 1 = 41.
    ASSERT_EQ(MasterDetuneCents.size(), 41u);
    // For 420 Hz, 1200 * log2(420 / 440) is about -80.5, which rounds to -81; index 20 is 440 Hz
    // and gives 0.
    for (std::size_t i = 0; i < MasterDetuneCents.size(); ++i)
        EXPECT_EQ(MasterDetuneCents[i],
                  std::lround(1200.0 * std::log2((MASTER_DETUNE_LOWEST_HZ + static_cast<double>(i)) / 440.0)))
            << "index " << i;
    // Fixed values next to the formula, so that an error in the formula itself would not go
    // unnoticed.
    EXPECT_EQ(MasterDetuneCents.front(), -81);
    EXPECT_EQ(MasterDetuneCents[10], -40);
    EXPECT_EQ(MasterDetuneCents[20], 0);
    EXPECT_EQ(MasterDetuneCents[30], 39);
    EXPECT_EQ(MasterDetuneCents.back(), 77);
}

TEST(NXConstants, CacheDirPathEndsInTheTableFolder)
{
#if defined(_WIN32)
    const std::string tail = "\\Norvox\\Cache\\Table";
#elif defined(__APPLE__)
    const std::string tail = "/Library/Caches/Norvox/Table";
#else
    const std::string tail = "/Norvox/Table";
#endif
    const std::string& path = cacheDirPath();
    // The part before the tail depends on the machine and is only required to exist. This check
    // also keeps the subtraction below from wrapping around.
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    // Both calls return the same string object, so the path is kept and not built anew for each
    // caller.
    EXPECT_EQ(&cacheDirPath(), &path);
}
