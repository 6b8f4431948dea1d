// Riff files and the riff rows of the plug-in state, through the parameter list as the processor
// wires it: what is saved loads back the same, and a damaged file changes nothing.

#include "../guitar/GuitarRig.h"
#include "music/NXChordV1.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{
using zorvtest::GuitarRig;

// The folder is made when needed and not deleted afterwards, so a file from an earlier run may
// still be there; the tests write a file again before they load it.
juce::File riffFolder()
{
    auto folder = zorvtest::makerFolder().getChildFile("RiffFileTest");
    folder.createDirectory();
    return folder;
}

// Fills one note into each kind of row, a low and a high string, the effects and the chords, with
// values that would show if a field were lost on the way through a file.
void fillRiff(NXRiff& riff)
{
    riff.folder = riffFolder().getFullPathName().toStdString();
    // The star marks a riff with unsaved changes; saving has to take it off before it names the
    // file.
    riff.name = "Lick*";
    riff.author = "Tester";
    riff.category = 3;
    riff.measures = 2;
    riff.timeSignature = 4;
    riff.quantize = 3;
    riff.tempo = 97;
    riff.key = 9;
    riff.type = 2;
    riff.rating = 4;
    riff.chord = "Am";
    NXRiffNote bent;
    bent.begin = 0;
    bent.end = 3;
    bent.fret = 5;
    bent.articulation = 2;
    bent.legato = 1;
    bent.vibratoType = 2;
    bent.vibratoPercentage = 60;
    bent.durationPercentage = 80;
    bent.setBendType(2);
    // setBendType comes first because it creates the points that this line changes.
    bent.bendPoints[1].position = 0.3;
    riff.rows[0].push_back(bent);
    NXRiffNote high;
    high.begin = high.end = 5;
    high.fret = 12;
    high.row = 5;
    riff.rows[5].push_back(high);
    NXRiffNote fx;
    fx.kind = NXRiffNote::FxNote;
    fx.begin = fx.end = 2;
    fx.articulation = 8;
    fx.offVelocity = fx.fret = 0;
    fx.strumDown = false;
    fx.strumTime = 0;
    riff.rows[NXRiff::fxRow].push_back(fx);
    NXRiffNote chord;
    chord.kind = NXRiffNote::ChordEntry;
    chord.begin = 6;
    chord.end = 9;
    chord.strumDown = false;
    chord.chordRoot = 7;
    chord.chordType = 4;
    chord.chordPos = 1;
    chord.offVelocity = chord.fret = 0;
    riff.rows[NXRiff::chordRow].push_back(chord);
    // A note also carries the number of its row, which must agree with the row that holds it.
    for (size_t r = 0; r < riff.rows.size(); ++r)
        for (auto& note : riff.rows[r])
            note.row = static_cast<int>(r);
}

void expectSameNotes(const NXRiff& a, const NXRiff& b)
{
    for (size_t r = 0; r < a.rows.size(); ++r)
    {
        // Fatal, so that the loop below cannot index past the shorter row. In a helper this ends
        // only the helper, and the calling test goes on.
        ASSERT_EQ(a.rows[r].size(), b.rows[r].size()) << "row " << r;
        for (size_t i = 0; i < a.rows[r].size(); ++i)
        {
            const auto &x = a.rows[r][i], &y = b.rows[r][i];
            EXPECT_EQ(std::tie(x.kind, x.begin, x.end, x.fret, x.articulation, x.legato, x.bendType, x.vibratoType,
                               x.vibratoPercentage, x.durationPercentage, x.velocity),
                      std::tie(y.kind, y.begin, y.end, y.fret, y.articulation, y.legato, y.bendType, y.vibratoType,
                               y.vibratoPercentage, y.durationPercentage, y.velocity))
                << "row " << r << " note " << i;
            ASSERT_EQ(x.bendPoints.size(), y.bendPoints.size());
            for (size_t p = 0; p < x.bendPoints.size(); ++p)
            {
                EXPECT_DOUBLE_EQ(x.bendPoints[p].position, y.bendPoints[p].position);
                EXPECT_EQ(x.bendPoints[p].value, y.bendPoints[p].value);
            }
            // The strum direction and the chord fields are compared in the chord row alone; for
            // other notes a difference in them is not reported.
            if (r == NXRiff::chordRow)
                EXPECT_EQ(std::tie(x.strumDown, x.chordRoot, x.chordType, x.chordPos),
                          std::tie(y.strumDown, y.chordRoot, y.chordType, y.chordPos));
        }
    }
}

// Names the riff by folder and name only, so whatever else is found after a load came from the
// file.
NXRiff recordOf(const juce::String& name)
{
    NXRiff record;
    record.folder = riffFolder().getFullPathName().toStdString();
    record.name = name.toStdString();
    return record;
}

/** Writes a riff file of this text and loads it. */
bool loadRiffText(GuitarRig& rig, const juce::String& name, const juce::String& text)
{
    // A failed write gives false as well, without trying to load an older file of that name.
    return riffFolder().getChildFile(name + ".griff").replaceWithText(text) &&
           rig.params.loadRiff(recordOf(name)).wasOk();
}

/** Steps through the guitar logic across the loop point: whatever loaded must play. */
void playTwiceAround(NXRiffer& riffer)
{
    // Sets the position by hand and runs each step, with no clock or audio. The second round
    // carries on past the end, where held notes meet the start again. Nothing is compared: getting
    // through is the test.
    for (int n = 0; n < 2 * riffer.totalSteps; ++n)
    {
        riffer.eventIndex = n;
        riffer.onHit();
    }
}
} // namespace

TEST(RiffFile, SavedRiffLoadsBackTheSame)
{
    GuitarRig rig;
    NXRiff riff;
    fillRiff(riff);
    ASSERT_TRUE(QOMParameterList::saveRiff(riff));
    // saveRiff changes the riff it is given, so the comparisons further down already see the name
    // without the star.
    EXPECT_EQ(riff.name, "Lick") << "the file is named without the unsaved mark";
    EXPECT_TRUE(riffFolder().getChildFile("Lick.griff").existsAsFile());

    ASSERT_TRUE(rig.params.loadRiff(recordOf("Lick")).wasOk());
    const NXRiff& loaded = rig.params.riff;
    EXPECT_EQ(loaded.author, "Tester");
    EXPECT_EQ(std::tie(loaded.category, loaded.measures, loaded.timeSignature, loaded.quantize, loaded.tempo,
                       loaded.key, loaded.type, loaded.rating),
              std::tie(riff.category, riff.measures, riff.timeSignature, riff.quantize, riff.tempo, riff.key, riff.type,
                       riff.rating));
    EXPECT_EQ(loaded.chord, "Am");
    expectSameNotes(loaded, riff);
    EXPECT_TRUE(loaded.saved);
    EXPECT_EQ(loaded.name, "Lick");
    // Loading starts a new history with the loaded riff as its only snapshot, so there is nothing
    // to go back to.
    EXPECT_EQ(rig.control.riffer.snapshotCount(), 1u);
    EXPECT_FALSE(rig.control.riffer.undo());
    // 12 steps of 160 ticks make a measure of 1920 ticks.
    EXPECT_EQ(rig.control.riffer.stepsPerMeasure, 12) << "the riffer takes the riff's grid";
    EXPECT_EQ(rig.control.riffer.stepTicks, 160);
}

TEST(RiffFile, MissingAttributesTakeTheirDefaults)
{
    GuitarRig rig;
    ASSERT_TRUE(
        loadRiffText(rig, "Sparse",
                     "<Riff><Measure><String ID=\"6\"><Note Fret=\"24\" Begin=\"1\" End=\"1\"/><Note Fret=\"22\" "
                     "Begin=\"2\" "
                     "End=\"2\" Bend-Type=\"No Bend\"><Bend-Point Position=\"0.5\" Value=\"4\"/></Note></String>"
                     "<String ID=\"9\"><Note Fret=\"1\"/></String><Note Velocity=\"80\" Begin=\"3\" "
                     "End=\"4\"/></Measure></Riff>"));
    const NXRiff& riff = rig.params.riff;
    EXPECT_EQ(riff.timeSignature, 10);
    EXPECT_EQ(riff.key, 11);
    EXPECT_EQ(riff.measures, 1);
    EXPECT_EQ(riff.tempo, 120);
    ASSERT_EQ(riff.rows[0].size(), 2u);
    // 24 comes back as 12 while 22 is kept, so a fret that is too high is not just cut to the
    // nearest one allowed.
    EXPECT_EQ(riff.rows[0][0].fret, 12);
    EXPECT_EQ(riff.rows[0][1].fret, 22);
    // The file does give a bend point, but "No Bend" wins and the point is dropped.
    EXPECT_TRUE(riff.rows[0][1].bendPoints.empty());
    EXPECT_EQ(riff.rows[0][1].durationPercentage, 100);
    ASSERT_EQ(riff.rows[NXRiff::chordRow].size(), 1u) << "a note without FX is a chord entry";
    EXPECT_FALSE(riff.rows[NXRiff::chordRow][0].strumDown);
    // The note of string 9 must not turn up in another row. String 6 is row 0.
    for (size_t r = 1; r < 7; ++r)
        EXPECT_TRUE(riff.rows[r].empty()) << r;
}

TEST(RiffFile, NotesEndingBeforeTheyBeginAreDroppedAndTheRestPlays)
{
    GuitarRig rig;
    ASSERT_TRUE(loadRiffText(rig, "Backwards",
                             "<Riff Measures=\"1\"><String ID=\"6\"><Note Fret=\"3\" Begin=\"4\" End=\"2\"/>"
                             "<Note Fret=\"5\" Begin=\"1\" End=\"2\"/></String><Note Begin=\"4\" End=\"3\" "
                             "Chord-Root=\"A\" Chord-Type=\"min\"/><Note Begin=\"5\" End=\"8\"/></Riff>"));
    const NXRiff& riff = rig.params.riff;
    ASSERT_EQ(riff.rows[0].size(), 1u);
    EXPECT_EQ(riff.rows[0][0].fret, 5);
    ASSERT_EQ(riff.rows[NXRiff::chordRow].size(), 1u);
    // Steps in the file count from 1 and in the riff from 0. The chord that is left is the one
    // written as 5 to 8, so it begins at 4; the one written as 4 to 3 would have begun at 3.
    EXPECT_EQ(riff.rows[NXRiff::chordRow][0].begin, 4);
    playTwiceAround(rig.control.riffer);
}

TEST(RiffFile, NumbersOutOfRangeLoadAsTheNearestOneARiffCanHold)
{
    GuitarRig rig;
    ASSERT_TRUE(loadRiffText(rig, "Extremes",
                             "<Riff Measures=\"1\"><String ID=\"6\"><Note Fret=\"3\" Begin=\"-2147483648\" "
                             "End=\"2147483647\" Velocity=\"2147483647\" Off-Velocity=\"-2147483648\" "
                             "Duration-Percentage=\"2147483647\"/></String><Note Begin=\"1\" End=\"2\" "
                             "Chord-Pos=\"-2147483648\" Velocity=\"-5\"/><Note Begin=\"3\" End=\"4\" "
                             "Chord-Pos=\"9\"/></Riff>"));
    const NXRiff& riff = rig.params.riff;
    ASSERT_EQ(riff.rows[0].size(), 1u);
    // The lowest begin in the file is taken as 0, and the shift to counting from 0 makes it -1,
    // one before the first step.
    EXPECT_EQ(riff.rows[0][0].begin, -1);
    // About a million steps, far past this riff's single measure, so the playing below also tries
    // a note that outlasts the loop.
    EXPECT_EQ(riff.rows[0][0].end, 1 << 20);
    EXPECT_EQ(riff.rows[0][0].velocity, 127);
    EXPECT_EQ(riff.rows[0][0].offVelocity, 0);
    EXPECT_EQ(riff.rows[0][0].durationPercentage, 1000);
    const auto& chords = riff.rows[NXRiff::chordRow];
    ASSERT_EQ(chords.size(), 2u);
    EXPECT_EQ(chords[0].chordPos, 0) << "the first position";
    EXPECT_EQ(chords[0].velocity, 0);
    EXPECT_EQ(chords[1].chordPos, NXChordV1::userVoicing) << "the last position";
    playTwiceAround(rig.control.riffer);
}

TEST(RiffFile, ADamagedOrMissingFileChangesNothing)
{
    GuitarRig rig;
    NXRiff riff;
    fillRiff(riff);
    ASSERT_TRUE(QOMParameterList::saveRiff(riff));
    ASSERT_TRUE(rig.params.loadRiff(recordOf("Lick")).wasOk());
    // The edit makes the riff differ from its file and adds a second snapshot, so a failed load
    // that still touched the notes or the history would show.
    rig.control.riffer.addNote(3, 2, 7, 90, false);
    rig.control.riffer.riffModified();
    // A copy, not a reference, since a load would replace the riff in place.
    const NXRiff before = rig.params.riff;

    ASSERT_TRUE(riffFolder().getChildFile("Broken.griff").replaceWithText("<Riff><String ID=\"6\"><Note"));
    ASSERT_TRUE(riffFolder().getChildFile("Cut.griff").replaceWithText("<Riff Author=\"Ann\" Measures=\"2\" Tem"));
    // "Broken" ends inside a note and "Cut" inside the first tag, after some whole attributes.
    // "../Lick" points out of the riff's folder and must fail too.
    for (const char* name : { "Broken", "Cut", "Missing", "../Lick" })
    {
        const auto result = rig.params.loadRiff(recordOf(name));
        EXPECT_TRUE(result.failed()) << name;
        EXPECT_TRUE(result.getErrorMessage().contains("Riff not loaded")) << result.getErrorMessage();
        EXPECT_EQ(rig.params.riff.name, before.name);
        expectSameNotes(rig.params.riff, before);
        EXPECT_EQ(rig.control.riffer.snapshotCount(), 2u) << "the undo history stays";
    }
}

TEST(RiffFile, TheStateCarriesTheRiff)
{
    GuitarRig saving;
    fillRiff(saving.params.riff);
    const auto state = saving.params.saveState();
    ASSERT_NE(state->getChildByName("Riff"), nullptr);
    ASSERT_NE(state->getChildByName("Riff-Path"), nullptr);

    // A second rig, so that what is found in it can only have come from the state.
    GuitarRig restoring;
    restoring.params.loadState(*state);
    expectSameNotes(restoring.params.riff, saving.params.riff);
    EXPECT_EQ(restoring.params.riff.tempo, 97);
    EXPECT_EQ(restoring.params.riff.folder, saving.params.riff.folder);
}

TEST(RiffFile, ACopyTakenWhileAStateRestoreReplacesTheRiffIsEitherRiffWhole)
{
    // A host may restore a state on its own thread while the window's refresh copies the riff to
    // reload it: the copy is the old riff or the new one, never half of each.
    GuitarRig saving;
    fillRiff(saving.params.riff);
    const auto state = saving.params.saveState();
    GuitarRig rig;
    // The note total tells the two riffs apart. A copy taken in the middle of a replacement would
    // have some other total.
    const auto count = [](const NXRiff& riff)
    {
        size_t notes = 0;
        for (const auto& row : riff.rows)
            notes += row.size();
        return notes;
    };
    const size_t before = count(rig.params.riff), after = count(saving.params.riff);
    // Written by this thread and read by the other; with a plain bool that would be a data race.
    std::atomic<bool> stop { false };
    std::thread restorer(
        [&]
        {
            while (!stop)
                rig.params.readRiffStateRow(*state->getChildByName("Riff"));
        });
    for (int copy = 0; copy < 2000; ++copy)
    {
        const auto notes = count(rig.params.riffCopy());
        if (notes != before && notes != after)
        {
            ADD_FAILURE() << notes << " notes: neither riff";
            // Leaves the loop but not the test: destroying a thread that has not been joined ends
            // the whole program.
            break;
        }
    }
    // Set before the join, which would otherwise wait for ever on the restoring loop.
    stop = true;
    restorer.join();
}
