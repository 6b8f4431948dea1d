/*
 * Checks natural harmonics, played from keys or clicked as fretboard nodes in articulation 93.
 * Static tables turn a pitch or a node into a string, a node fret and a transpose; the first test
 * checks those tables by arithmetic, and the others follow single notes through the control
 * module. Sounding harmonics are kept in harmonicNotes, apart from heldNotes, until their
 * note-off. The last test covers the companion harmonic derived from a note's release.
 */
#include "GuitarRig.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;
using Module = QOMLocalCtrlModule;

class NaturalHarmonicsTest : public ::testing::Test
{
protected:
    NaturalHarmonicsTest() { rig.control.setArticulation(93); }

    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }

    /** Clicks a node on the fretboard (fret above the capo). */
    NXCtrlMsg click(int string, int fret, int velocity = 100)
    {
        NXCtrlMsg msg;
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.string = string;
        msg.ext.fret = fret;
        msg.ext.velocity = velocity;
        rig.control.processCtrlMsg(msg);
        return msg;
    }

    zorvtest::GuitarRig rig;
};

// Entry k stands for note 40 + k, written an octave below the sounding harmonic, hence the - 12.
// For note 52 the table names string 1 at fret 7: 45 + 19 - 12 = 52, with no shift.
TEST(NaturalHarmonicTables, EveryEntrySoundsItsNote)
{
    for (int k = 0; k < Module::nhNoteCount; ++k)
        EXPECT_EQ(Module::GB_OPEN_STRING_NOTES[Module::nhNoteStrings_[k]] +
                      Module::harmonicInterval(Module::nhNoteFrets_[k]) - 12 + Module::nhNotePitchShifts_[k],
                  40 + k)
            << "note " << 40 + k;
    // A clicked node may sound on another string, provided that the pitch is the same. String 0 at
    // node 3 gives 40 + 31 = 71, and its entry, string 4 at fret 12, gives 59 + 12 = 71.
    const int nodes[] = { 3, 5, 7, 9, 12 };
    for (int string = 0; string < 6; ++string)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(Module::GB_OPEN_STRING_NOTES[Module::nhStrings_[string][column]] +
                          Module::harmonicInterval(Module::nhFrets_[string][column]),
                      Module::GB_OPEN_STRING_NOTES[string] + Module::harmonicInterval(nodes[column]))
                << "string " << string << " node " << nodes[column];
}

// The field fret counts from the capo and playedFret from the nut: with capo 2, node 12 is played
// at fret 14. The capo also goes into transpose, while note stays the table's.
struct MidiHarmonicCase
{
    int capo, key, string, fret, playedFret, transpose, note;
    bool shown;
};

TEST_F(NaturalHarmonicsTest, AKeyPlaysTheHarmonicItsTableNames)
{
    const MidiHarmonicCase cases[] = {
        { 0, 52, 1, 7, 7, 0, 52, true },
        { 0, 53, 1, 7, 7, 1, 52, false }, // shifted: sounds and goes to MIDI out, not shown
        { 2, 40, 0, 12, 14, 2, 40, true },
        { 0, 83, 5, 3, 3, 0, 83, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capo " << c.capo << " key " << c.key);
        set(id::capo, static_cast<float>(c.capo));
        const auto msg = rig.playKey(c.key);
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.string, c.string);
        EXPECT_EQ(msg.ext.playedString, c.string);
        EXPECT_EQ(msg.ext.fret, c.fret);
        EXPECT_EQ(msg.ext.playedFret, c.playedFret);
        EXPECT_EQ(msg.ext.transpose, c.transpose);
        EXPECT_EQ(msg.ext.note, c.note);
        EXPECT_EQ(msg.ext.group, 18 - c.string);
        EXPECT_EQ(msg.ext.uiNote, c.shown);
        EXPECT_TRUE(msg.ext.midiEcho);
        ASSERT_EQ(rig.control.harmonicNotes.size(), 1u);
        EXPECT_TRUE(rig.control.heldNotes.empty()) << "harmonics are not held notes";
        rig.playKey(c.key, 0);
        EXPECT_TRUE(rig.control.harmonicNotes.empty()) << "the key's note-off releases the harmonic";
    }
}

// Key 83 is playable in standard tuning, as the cases above show, so its silence after the
// detuning comes from the tuning alone.
TEST_F(NaturalHarmonicsTest, KeysOutsideTheTablesPlayNothing)
{
    EXPECT_EQ(rig.playKey(84).type, NXCtrlMsg::NoAction);
    set(id::firstStringTuning + 5, -2.0f);
    EXPECT_EQ(rig.playKey(83).type, NXCtrlMsg::NoAction) << "a detuned top string asks beyond the tables";
    EXPECT_TRUE(rig.control.harmonicNotes.empty());
}

// Only the note-off of the first stroke is in the output buffer. The new note-on is not there; the
// message merely carries the midiEcho flag.
TEST_F(NaturalHarmonicsTest, TheSameHarmonicAgainCutsTheFirst)
{
    rig.playKey(52);
    rig.instrument.midiOutBuffer.clear();
    rig.playKey(52);
    EXPECT_EQ(rig.control.harmonicNotes.size(), 1u);
    const auto echoed = rig.echoes();
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0][0] & 0xF0, 0x80);
    EXPECT_EQ(echoed[0][1], 52);
}

struct ClickCase
{
    int capo, string, node, velocity, soundString, soundFret, note, playedFret;
};

// The sound and the display differ: string 2 at node 9 sounds on string 4 at fret 7, but
// playedString and playedFret keep the clicked place. The note-off names that clicked place too,
// so the harmonic must be found by it.
TEST_F(NaturalHarmonicsTest, AClickedNodePlaysTheHarmonicOfTheSamePitch)
{
    const ClickCase cases[] = {
        { 0, 0, 3, 100, 4, 12, 59, 3 },   { 0, 0, 12, 100, 0, 12, 40, 12 }, { 0, 2, 9, 100, 4, 7, 66, 9 },
        { 2, 0, 12, 100, 0, 12, 40, 14 }, { 0, 0, 4, 100, -1, 0, 0, 0 }, // no node: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capo " << c.capo << " string " << c.string << " node " << c.node);
        set(id::capo, static_cast<float>(c.capo));
        const auto msg = click(c.string, c.node, c.velocity);
        if (c.soundString < 0)
        {
            EXPECT_EQ(msg.type, NXCtrlMsg::NoAction);
            continue;
        }
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.string, c.soundString);
        EXPECT_EQ(msg.ext.fret, c.soundFret);
        EXPECT_EQ(msg.ext.note, c.note);
        EXPECT_EQ(msg.ext.transpose, c.capo);
        EXPECT_EQ(msg.ext.playedString, c.string);
        EXPECT_EQ(msg.ext.playedFret, c.playedFret);
        EXPECT_EQ(msg.ext.group, 18 - c.soundString);
        NXCtrlMsg off;
        off.type = NXCtrlMsg::NoteOff;
        off.ext.string = c.string;
        off.ext.fret = c.node;
        rig.control.processCtrlMsg(off);
        EXPECT_TRUE(rig.control.harmonicNotes.empty()) << "the fretboard's note-off finds the harmonic";
    }
    // Fret 4 is no node and was silent at velocity 100; at 127 the same kind of click does sound,
    // in group 23.
    const auto hard = click(1, 4, 127);
    EXPECT_EQ(hard.type, NXCtrlMsg::NoteOn) << "a hard click is an artificial harmonic at any fret";
    EXPECT_EQ(hard.ext.group, 23);
}

struct CompanionCase
{
    int note, group, soundNote, transpose;
};

// The companion takes its string from the tables, not from the release: string 3 is set, yet note
// 52 gives group 17, which is string 1. Notes below 40 are looked up an octave higher, so 30
// becomes 42, played as 40 with transpose 2. That is why 28 would still fit and 27 does not. The
// display and echo flags are set on the release to prove that they are cleared.
TEST(NaturalHarmonicCompanion, FollowsTheReleasedNote)
{
    const CompanionCase cases[] = { { 52, 17, 52, 0 }, { 53, 17, 52, 1 }, { 48, 18, 47, 1 }, { 30, 18, 40, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.note);
        NXCtrlMsg release;
        release.type = NXCtrlMsg::CutNoteOff;
        release.ext.note = c.note;
        release.ext.velocity = 90;
        release.ext.uiNote = release.ext.midiEcho = true;
        release.ext.string = 3;
        NXCtrlMsg companion;
        ASSERT_TRUE(Module::harmonicCompanion(release, companion));
        EXPECT_EQ(companion.type, NXCtrlMsg::CutNoteOff);
        EXPECT_EQ(companion.ext.group, c.group);
        EXPECT_EQ(companion.ext.note, c.soundNote);
        EXPECT_EQ(companion.ext.transpose, c.transpose);
        EXPECT_EQ(companion.ext.velocity, 126);
        EXPECT_FALSE(companion.ext.uiNote);
        EXPECT_FALSE(companion.ext.midiEcho);
    }
    for (const int outside : { 27, 84 })
    {
        NXCtrlMsg release, companion;
        release.ext.note = outside;
        EXPECT_FALSE(Module::harmonicCompanion(release, companion)) << outside;
    }
}
} // namespace
