/*
 * Checks the chord and arpeggio fret tables mostly by rule instead of row by row. forEachChordRow
 * visits the rows of the named chord types and passes their flat index; the tests turn frets into
 * notes through the standard tuning and hold them against the chord's interval mask. Rows listed
 * in the two quoted tables are compared value for value, and isQuoted exempts them from rules they
 * need not follow.
 */
#include "music/NXChordPresets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Open-string MIDI notes, lowest string first. A fret adds one semitone, so fret 3 on string 1 is
// 45 + 3 = 48, a C.
constexpr std::array<int, 6> standardTuning { 40, 45, 50, 55, 59, 64 };
constexpr int maxFret = 24;

struct QuotedRow
{
    int type;
    int root;
    int voicing;
    // One fret per string, lowest string first; -1 mutes the string and 0 leaves it open.
    NXChordFrets frets;
};

// Positions in CHORD_TYPE_NAMES and NOTE_NAMES; power is the type named "5".
constexpr int maj = 0, minor = 1, power = 8, c = 0, e = 4, a = 9;

const QuotedRow quotedChordRows[] = {
    { maj, c, 0, { -1, 3, 2, 0, 1, 0 } },       { maj, c, 1, { -1, 3, 5, 5, 5, 3 } },
    { maj, c, 2, { 8, 10, 10, 9, 8, 8 } },      { maj, e, 0, { 0, 2, 2, 1, 0, 0 } },
    { maj, e, 1, { -1, -1, 2, 4, 5, 4 } },      { maj, e, 2, { -1, 7, 9, 9, 9, 7 } },
    { minor, a, 0, { -1, 0, 2, 2, 1, 0 } },     { minor, a, 1, { 5, 7, 7, 5, 5, 5 } },
    { minor, a, 2, { -1, 0, 10, 9, 10, 8 } },   { power, c, 0, { -1, 3, 5, 5, -1, -1 } },
    { power, c, 1, { 8, 10, 10, -1, -1, -1 } }, { power, c, 2, { -1, -1, 10, 12, 13, -1 } },
};

const QuotedRow quotedArpeggioRows[] = {
    { maj, c, 0, { 3, 3, 2, 0, 1, 0 } },        { maj, c, 1, { 3, 3, 5, 5, 5, 3 } },
    { maj, c, 2, { 8, 10, 10, 9, 8, 8 } },      { power, c, 0, { 3, 5, 5, 8, 8, 8 } },
    { power, c, 1, { 10, 10, 12, 13, 15, 8 } }, { power, c, 2, { 10, 10, 12, 13, 15, 4 } },
};

template <std::size_t N> bool isQuoted(const QuotedRow (&rows)[N], int index)
{
    return std::any_of(std::begin(rows), std::end(rows),
                       [index](const QuotedRow& row)
                       { return chordPresetIndex(row.type, row.root, row.voicing) == index; });
}

bool isChordTone(int note, int root, int mask)
{
    // Open strings start at 40 and roots stay below 12, so the difference is never negative here.
    // The mask has no bit for the root, which is why interval 0 is accepted separately. Note 52
    // over root C gives interval 4, and "Maj" (144) has bit 4 set.
    const int interval = (note - root) % 12;
    return interval == 0 || (mask >> interval & 1) != 0;
}

// Calls check(type, root, voicing, index) for every row of a real chord type.
template <typename Check> void forEachChordRow(Check check)
{
    for (int type = 0; type < USER_CHORD_TYPE; ++type)
        for (int root = 0; root < 12; ++root)
            for (int voicing = 0; voicing < CHORD_VOICINGS; ++voicing)
                check(type, root, voicing, chordPresetIndex(type, root, voicing));
}
} // namespace

TEST(NXChordPresets, LayoutIsTypeRootVoicingString)
{
    // 31 types x 12 roots x 3 voicings x 6 strings = 6696.
    EXPECT_EQ(chordPresets.size() * 6, 6696u);
    EXPECT_EQ(arpChordPresets.size(), chordPresets.size());
    // Voicing runs fastest, then root, then type: 29 * 36 + 11 * 3 + 2 = 1079.
    EXPECT_EQ(chordPresetIndex(29, 11, 2), 1079); // "6/9" on B, voicing 3: the last real chord
    EXPECT_EQ(chordPresetIndex(USER_CHORD_TYPE, 0, 0), 1080);
    EXPECT_EQ(CHORD_PRESET_COUNT, 1116);
}

TEST(NXChordPresets, KeepsTheHandedDownShapes)
{
    for (const auto& row : quotedChordRows)
        EXPECT_EQ(chordPresets[static_cast<std::size_t>(chordPresetIndex(row.type, row.root, row.voicing))], row.frets)
            << CHORD_TYPE_NAMES[row.type] << ' ' << NOTE_NAMES[row.root] << ' ' << row.voicing;
    for (const auto& row : quotedArpeggioRows)
        EXPECT_EQ(arpChordPresets[static_cast<std::size_t>(chordPresetIndex(row.type, row.root, row.voicing))],
                  row.frets)
            << CHORD_TYPE_NAMES[row.type] << ' ' << NOTE_NAMES[row.root] << ' ' << row.voicing;
}

TEST(NXChordPresets, UserTypeIsAllZero)
{
    for (int i = chordPresetIndex(USER_CHORD_TYPE, 0, 0); i < CHORD_PRESET_COUNT; ++i)
    {
        // A zero row means six open strings, not six muted ones.
        EXPECT_EQ(chordPresets[static_cast<std::size_t>(i)], NXChordFrets {}) << i;
        EXPECT_EQ(arpChordPresets[static_cast<std::size_t>(i)], NXChordFrets {}) << i;
    }
}

TEST(NXChordPresets, EveryVoicingIsPlayableWithTheRootInTheBass)
{
    forEachChordRow(
        [](int type, int root, int voicing, int index)
        {
            SCOPED_TRACE(std::string(CHORD_TYPE_NAMES[type]) + " " + NOTE_NAMES[root] + " " + std::to_string(voicing));
            const int mask = stdChordMask(CHORD_TYPE_NAMES[type]);
            const auto& frets = chordPresets[static_cast<std::size_t>(index)];
            int sounding = 0, lowest = 128, lowestFret = maxFret, highestFret = 0;
            for (int s = 0; s < 6; ++s)
            {
                if (frets[s] == -1)
                    continue;
                // A failed ASSERT leaves only this call of the lambda, so the remaining rows are
                // still checked.
                ASSERT_GE(frets[s], 0);
                ASSERT_LE(frets[s], maxFret);
                const int note = standardTuning[s] + frets[s];
                EXPECT_TRUE(isChordTone(note, root, mask)) << "string " << s;
                lowest = std::min(lowest, note);
                // Open strings need no finger and so do not count towards the hand's reach.
                if (frets[s] > 0)
                    lowestFret = std::min(lowestFret, frets[s]);
                highestFret = std::max(highestFret, frets[s]);
                ++sounding;
            }
            EXPECT_GE(sounding, 3); // the dice's arpeggios need three strings to choose from
            // MIDI note numbers that divide by 12 are Cs, so the remainder is directly an index of
            // the root.
            EXPECT_EQ(lowest % 12, root);
            if (!isQuoted(quotedChordRows, index))
            {
                // Fretted notes from 5 to 8 just pass with a span of 3. A shape of open strings
                // alone leaves lowestFret at 24, and the negative span passes as well.
                EXPECT_LE(highestFret - std::max(lowestFret, 1), 3); // one hand's reach
            }
        });
}

TEST(NXChordPresets, VoicingsOfAChordDiffer)
{
    forEachChordRow(
        [](int type, int root, int voicing, int index)
        {
            // The voicings of a chord lie next to each other, so index - earlier stays within the
            // same chord. Voicing 0 compares nothing, voicing 1 one pair and voicing 2 two.
            for (int earlier = 1; earlier <= voicing; ++earlier)
                EXPECT_NE(chordPresets[static_cast<std::size_t>(index)],
                          chordPresets[static_cast<std::size_t>(index - earlier)])
                    << CHORD_TYPE_NAMES[type] << ' ' << NOTE_NAMES[root] << ' ' << voicing;
        });
}

TEST(NXChordPresets, ArpeggioShapesFillTheMutedStringsWithChordTones)
{
    forEachChordRow(
        [](int type, int root, int voicing, int index)
        {
            // Quoted arpeggio rows may depart from the chord: "5" on C, voicing 0, has fret 5 on
            // string 1 where the chord has fret 3.
            if (isQuoted(quotedArpeggioRows, index))
                return;
            SCOPED_TRACE(std::string(CHORD_TYPE_NAMES[type]) + " " + NOTE_NAMES[root] + " " + std::to_string(voicing));
            const int mask = stdChordMask(CHORD_TYPE_NAMES[type]);
            const auto& chord = chordPresets[static_cast<std::size_t>(index)];
            const auto& arp = arpChordPresets[static_cast<std::size_t>(index)];
            for (int s = 0; s < 6; ++s)
            {
                // No -1 is allowed here: all six strings must have something to play.
                ASSERT_GE(arp[s], 0);
                ASSERT_LE(arp[s], maxFret);
                EXPECT_TRUE(isChordTone(standardTuning[s] + arp[s], root, mask)) << "string " << s;
                if (chord[s] != -1)
                {
                    // Filling touches muted strings only; a string that sounds in the chord keeps
                    // its fret.
                    EXPECT_EQ(arp[s], chord[s]) << "string " << s;
                }
            }
        });
}
