/*
 * Covers the riff as data (its defaults, saved mark, bend points and copying) and the undo history
 * the riffer keeps for it. The history tests share a fixture whose edit changes the riff first and
 * takes the snapshot afterwards, so the newest snapshot equals the current state. riffInital
 * stores the first snapshot and therefore comes before any edit. Undo and redo then move an index
 * along the snapshots and write the chosen one back into the same riff.
 */
#include "guitar/QEFRiffer.h"
#include "music/NXRiff.h"
#include <gtest/gtest.h>

namespace
{
NXRiffNote stringNote(int row, int begin, int end, int fret)
{
    NXRiffNote note;
    note.row = row;
    note.begin = begin;
    note.end = end;
    note.fret = fret;
    return note;
}

struct RiffHistory : ::testing::Test
{
    RiffHistory() { riffer.riff = &riff; }

    /** One edit as the editor makes it: a note, then the snapshot. */
    void edit(int step)
    {
        // The step also serves as the fret, which makes every added note different.
        riffer.addNote(step, 0, step, 90, false);
        riffer.riffModified();
    }

    // The strings and the riff are declared ahead of the riffer that points to them, so they are
    // destroyed after it.
    int openStrings[6] = { 40, 45, 50, 55, 59, 64 };
    NXRiff riff;
    QEFRiffer riffer { openStrings, nullptr, nullptr, nullptr, nullptr, nullptr };
};
} // namespace

TEST(NXRiff, NewRiffHasTheDocumentedDefaults)
{
    const NXRiff riff;
    EXPECT_EQ(riff.name, "Default");
    EXPECT_TRUE(riff.saved);
    EXPECT_EQ(riff.author, "Norvox");
    EXPECT_EQ(riff.measures, 1);
    // Index 2 is "4/4" in TIME_SIGNATURES, and the quantize index 2 below is "1/16" in QUANTIZES.
    EXPECT_EQ(riff.timeSignature, 2);
    EXPECT_EQ(riff.quantize, 2);
    EXPECT_EQ(riff.tempo, 120);
    EXPECT_FALSE(riff.hasNotes());
}

TEST(NXRiff, SaveStateAddsOneMarkAndRemovesAll)
{
    struct Case
    {
        const char* before;
        bool saved;
        const char* after;
    };
    // Marking twice must not add a second star, while saving strips however many there are.
    for (const Case& c : { Case { "Riff**", true, "Riff" }, Case { "Riff*", false, "Riff*" },
                           Case { "Riff", false, "Riff*" }, Case { "Riff", true, "Riff" } })
    {
        NXRiff riff;
        riff.name = c.before;
        riff.setSaveState(c.saved);
        EXPECT_EQ(riff.name, c.after) << c.before;
        EXPECT_EQ(riff.saved, c.saved);
    }
}

TEST(NXRiff, ClearReportsWhetherNotesWereThere)
{
    NXRiff empty;
    empty.name = "Empty*";
    empty.saved = false;
    // Nothing was lost, so the riff counts as saved again and drops its star.
    EXPECT_FALSE(empty.clear());
    EXPECT_EQ(empty.name, "Empty");
    EXPECT_TRUE(empty.saved);

    NXRiff withFx;
    // A single effect note is enough to make the riff non-empty. Clearing it is then an unsaved
    // change, which the new name shows with a star.
    withFx.rows[NXRiff::fxRow].push_back(stringNote(6, 0, 0, 0));
    EXPECT_TRUE(withFx.clear());
    EXPECT_FALSE(withFx.hasNotes());
    EXPECT_EQ(withFx.name, "Default*");
    EXPECT_FALSE(withFx.saved);
}

TEST(NXRiff, BendTypePresetsAndEditedPoints)
{
    NXRiffNote note;
    note.setBendType(1);
    ASSERT_EQ(note.bendPoints.size(), 2u);
    // The preset climbs to 4 quarter tones, a whole tone, by the middle of the note.
    EXPECT_DOUBLE_EQ(note.bendPoints[1].position, 0.5);
    EXPECT_EQ(note.bendPoints[1].value, 4);
    note.setBendType(2);
    ASSERT_EQ(note.bendPoints.size(), 4u);
    note.bendPoints[1].value = 2; // edited in the bend editor
    // Choosing the type the note already has must not reload the preset, or the edited point would
    // go back to its old value.
    note.setBendType(2);
    EXPECT_EQ(note.bendPoints[1].value, 2);
    note.setBendType(3);
    // Type 3 begins already bent instead of rising from rest.
    EXPECT_EQ(note.bendPoints.front().value, 4);
    note.setBendType(0);
    EXPECT_TRUE(note.bendPoints.empty());
}

TEST(NXRiff, CopiesOwnTheirBendPoints)
{
    NXRiff source;
    NXRiffNote note = stringNote(0, 0, 3, 5);
    note.setBendType(1);
    source.rows[0].push_back(note);
    NXRiff copy = source;
    // If the copy shared its points with the source, this write would show up there too.
    copy.rows[0][0].bendPoints[1].value = 1;
    EXPECT_EQ(source.rows[0][0].bendPoints[1].value, 4);
    copy = copy; // self-assignment keeps the rows
    EXPECT_EQ(copy.rows[0].size(), 1u);
}

TEST_F(RiffHistory, AfterLoadingThereIsNothingToUndo)
{
    // The row number stored in the note is deliberately wrong; loading must set it from the row
    // the note lies in.
    riff.rows[2].push_back(stringNote(99, 0, 0, 3));
    riffer.riffInital();
    EXPECT_EQ(riff.rows[2][0].row, 2);
    EXPECT_EQ(riffer.snapshotCount(), 1u);
    EXPECT_EQ(riffer.snapshotIndex(), 0);
    EXPECT_FALSE(riffer.undo());
    EXPECT_FALSE(riffer.redo());
}

TEST_F(RiffHistory, UndoRestoresSnapshotsWithTheirNames)
{
    riffer.riffInital();
    for (int step : { 1, 2, 3 })
        edit(step);
    // The snapshot taken after loading plus one for each edit.
    EXPECT_EQ(riffer.snapshotCount(), 4u);
    EXPECT_EQ(riffer.snapshotIndex(), 3);
    EXPECT_TRUE(riffer.undo());
    EXPECT_TRUE(riffer.undo());
    EXPECT_EQ(riffer.snapshotIndex(), 1);
    // Index 0 is the loaded riff without notes, so index 1 holds only the first edit.
    EXPECT_EQ(riff.rows[0].size(), 1u);
    EXPECT_EQ(riff.name, "Default*");
    EXPECT_TRUE(riffer.redo());
    EXPECT_EQ(riff.rows[0].size(), 2u);
}

TEST_F(RiffHistory, ANewEditAfterUndoDropsTheUndoneSnapshots)
{
    riffer.riffInital();
    for (int step : { 1, 2, 3 })
        edit(step);
    riffer.undo();
    riffer.undo();
    edit(9);
    // The loaded state and the first edit survive the two undos, and the new edit makes three.
    EXPECT_EQ(riffer.snapshotCount(), 3u);
    EXPECT_EQ(riffer.snapshotIndex(), 2);
    // Redo must not bring back the riff of the abandoned edits.
    EXPECT_FALSE(riffer.redo());
    ASSERT_EQ(riff.rows[0].size(), 2u);
    // The new note stands beside the one from step 1; those from steps 2 and 3 are gone.
    EXPECT_EQ(riff.rows[0][1].begin, 9);
}
