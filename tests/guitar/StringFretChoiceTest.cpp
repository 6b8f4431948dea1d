/*
 * Checks how a note request becomes a playable note: which sample group, fret and pitch shift it
 * gets, where the hand moves, and which ringing notes it ends. Most tests call play(), which hands
 * a note to standardNoteOn; that fills in the note in place, updates heldNotes and the hand's
 * window, and reports whether the caller should send the note-on. Because a note's treatment
 * depends on what is already held, tests call clearHeld() where cases must not affect each other.
 * Echoed MIDI bytes and rendered frames show the releases and delayed notes the module sends
 * itself.
 */
#include "GuitarRig.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

class StringFretChoiceTest : public ::testing::Test
{
protected:
    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }
    QOMLocalCtrlModule& control() { return rig.control; }

    /** Plays a fretboard note (absolute fret) and returns it as the module placed it. */
    NXCtrlExt play(int string, int fret, int velocity = 100, int group = -1)
    {
        NXCtrlExt note;
        note.string = string;
        note.fret = fret;
        note.velocity = velocity;
        // With the default of -1 the module picks the group from articulation, velocity and fret.
        note.group = group;
        pushResult = control().standardNoteOn(note);
        return note;
    }

    /** Forgets every held note without sounding anything, so that cases do not meet on a string. */
    void clearHeld()
    {
        control().heldNotes.clear();
        // Emptying heldNotes is not enough: with the hold pedal down, a new note on the string
        // also cuts the last released one.
        control().lastReleasedNote = {};
    }

    zorvtest::GuitarRig rig;
    // True when the caller has to send the note-on, false when a delay will send it later.
    bool pushResult = false;
};

// An accentMode of 1 turns a note at velocity 127 into an artificial harmonic, 0 into a pop.
struct GroupCase
{
    int articulation, string, fret, velocity, accentMode, group;
};

TEST_F(StringFretChoiceTest, GroupFollowsArticulationVelocityAndFret)
{
    // Groups count down by string: plain notes are 88 on string 0, 87 on 1, 86 on 2 and 85 on 3.
    // The velocity rows sit right at the limits: 126 is still ordinary and 127 accented, 63 is
    // palm muted and 64 sustained.
    const GroupCase cases[] = {
        { 92, 2, 5, 100, 1, 86 },                           // sustain
        { 92, 2, 5, 127, 1, 22 },                           // accent: artificial harmonic
        { 92, 2, 5, 127, 0, 40 },                           // accent: pop
        { 93, 1, 5, 126, 1, 17 },                           // natural harmonic
        { 93, 1, 5, 127, 1, 23 },                           // hard harmonic: artificial
        { 94, 3, 4, 100, 1, 27 },                           // palm mute
        { 95, 3, 4, 64, 1, 85 },                            // sustain & palm mute, hard
        { 95, 3, 4, 63, 1, 27 },                            // ... soft
        { 96, 0, 1, 100, 1, 88 },                           // slide in below fret 2 sounds plain
        { 96, 0, 2, 100, 1, 64 }, { 99, 4, 1, 100, 1, 84 }, // slide guitar below fret 2 sounds plain
        { 99, 4, 2, 100, 1, 1 },  { 90, 4, 2, 100, 1, -1 }, // no such articulation: no group
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "articulation " << c.articulation << " string " << c.string << " fret "
                                        << c.fret << " velocity " << c.velocity);
        rig.params.articulation = c.articulation;
        set(id::accentMode, static_cast<float>(c.accentMode));
        const auto note = play(c.string, c.fret, c.velocity);
        EXPECT_EQ(note.group, c.group);
        // For string 2 at fret 5 this is 50 + 5 = 55. In standard tuning the sample already has
        // the right pitch, hence the shift of 0.
        EXPECT_EQ(note.note, QOMLocalCtrlModule::GB_OPEN_STRING_NOTES[c.string] + c.fret);
        EXPECT_EQ(note.transpose, 0);
        EXPECT_EQ(note.markerGroup, -1);
        clearHeld();
    }
}

TEST_F(StringFretChoiceTest, LegatoModesChooseBySavedArticulation)
{
    rig.params.articulation = 98;
    // With no note to join, the legato mode itself has no group to offer, so the saved
    // articulation decides: 94 is the palm mute, group 30 on string 0.
    control().savedArticulation = 94;
    EXPECT_EQ(play(0, 3).group, 30);
}

TEST_F(StringFretChoiceTest, OneSampleSetMarksArtificialHarmonics)
{
    // The marker depends on the instrument's name: the same accented note in the table above
    // expects a markerGroup of -1.
    rig.instrument.name = "PYRDFg";
    set(id::accentMode, 1.0f);
    const auto note = play(2, 5, 127);
    EXPECT_EQ(note.group, 22);
    EXPECT_EQ(note.markerGroup, 22);
}

// The playedFret column is the fret of the sample and is compared with note.fret; the note's own
// playedFret must keep the fret that was asked for.
struct DetuneCase
{
    int tuning, fret, group, playedFret, transpose;
};

TEST_F(StringFretChoiceTest, DetunedStringsPlayShiftedOrLowerSamples)
{
    // Two semitones down, fret 5 sounds 43, which is the sample of fret 3 unshifted. Fret 2 sounds
    // 40, but the sample does not drop to the open string: it stays at fret 1 (41) with a shift of
    // -1. Hammer-on groups stop at fret 2 and slide-in groups at fret 3 in the same way.
    const DetuneCase cases[] = {
        { -2, 1, -1, 1, -2 }, { -2, 2, -1, 1, -1 }, { -2, 5, -1, 3, 0 },  { -1, 1, -1, 1, -1 }, { -1, 2, -1, 1, 0 },
        { -1, 3, -1, 2, 0 },  { 0, 2, -1, 2, 0 },   { -2, 3, 10, 2, -1 }, // hammer-on groups turn at fret 3
        { -2, 4, 62, 3, -1 },                                             // slide-in groups turn at fret 4
        { -1, 3, 62, 3, -1 },
    };
    rig.params.articulation = 92;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tuning " << c.tuning << " fret " << c.fret << " group " << c.group);
        set(id::firstStringTuning, static_cast<float>(c.tuning));
        NXCtrlExt note;
        note.string = 0;
        note.fret = c.fret;
        note.note = 40 + c.fret + c.tuning; // the pitch the detuned string sounds
        note.group = c.group;
        control().detunation(note);
        EXPECT_EQ(note.playedString, 0);
        EXPECT_EQ(note.playedFret, c.fret);
        EXPECT_EQ(note.fret, c.playedFret);
        EXPECT_EQ(note.transpose, c.transpose);
        EXPECT_EQ(note.note + note.transpose, 40 + c.fret + c.tuning) << "the sounding pitch is kept";
        EXPECT_EQ(note.note, 40 + note.fret) << "the sample note is the open string plus the sample's fret";
    }
}

TEST_F(StringFretChoiceTest, KeysAndFretboardNotesOnATunedDownStringSoundTheTunedPitch)
{
    // Drop D: the low string opens on key 38. Keys below the standard E, and the string's frets on
    // the fretboard, sound a whole tone lower than in standard tuning.
    set(id::firstStringTuning, -2.0f);
    rig.params.articulation = 92;
    // 44 is the last key before string 1's open note, 45. Key 39 is fret 1 of the lowered string
    // and plays sample 41 shifted by -2.
    for (const int key : { 38, 39, 40, 41, 43, 44 })
    {
        SCOPED_TRACE(key);
        clearHeld();
        const auto msg = rig.playKey(key);
        EXPECT_EQ(msg.ext.playedString, 0);
        EXPECT_EQ(msg.ext.playedFret, key - 38);
        EXPECT_EQ(msg.ext.note + msg.ext.transpose, key) << "the sample and its shift sound the key";
    }
    for (const int fret : { 0, 2, 5 })
    {
        clearHeld();
        const auto note = play(0, fret);
        EXPECT_EQ(note.note + note.transpose, 38 + fret) << "fret " << fret;
    }
    set(id::firstStringTuning, 0.0f);
    clearHeld();
    // A group of -1 means that no sample group was found for the key.
    EXPECT_EQ(rig.playKey(38).ext.group, -1) << "in standard tuning key 38 is below the guitar";
}

TEST_F(StringFretChoiceTest, CyclePlusSpreadsRepeatedNotesOverNeighbouringFrets)
{
    set(id::cyclePlus, 1.0f);
    // Each pair is the sample's fret and the shift that undoes the move: fret 4 is raised by 1 and
    // fret 6 lowered by 1, so 55 sounds each time. The fourth note starts the round again.
    const std::pair<int, int> fromFret5[] = { { 5, 0 }, { 4, 1 }, { 6, -1 }, { 5, 0 } };
    for (const auto& [fret, transpose] : fromFret5)
    {
        const auto note = play(2, 5);
        EXPECT_EQ(note.fret, fret);
        EXPECT_EQ(note.transpose, transpose);
        EXPECT_EQ(note.note + note.transpose, 55) << "the pitch stays";
        EXPECT_EQ(note.playedFret, 5) << "the player sees the fret played";
    }
    // Fret 1 alternates with its upper neighbour alone, as the one below would be the open string.
    const std::pair<int, int> fromFret1[] = { { 1, 0 }, { 2, -1 }, { 1, 0 }, { 2, -1 } };
    for (const auto& [fret, transpose] : fromFret1)
    {
        const auto note = play(3, 1);
        EXPECT_EQ(note.fret, fret);
        EXPECT_EQ(note.transpose, transpose);
    }
    // Fret 22 alternates with its lower neighbour alone and never asks for fret 23.
    const std::pair<int, int> fromFret22[] = { { 22, 0 }, { 21, 1 }, { 22, 0 } };
    for (const auto& [fret, transpose] : fromFret22)
        EXPECT_EQ(play(4, 22).fret, fret);
    EXPECT_EQ(play(1, 0).fret, 0) << "open strings never move";
    // The second note matters here, since that is where a fretted note would move to a neighbour.
    EXPECT_EQ(play(1, 0).fret, 0);
}

TEST_F(StringFretChoiceTest, HandFollowsNotesOutsideTheWindow)
{
    set(id::capoLogic, 1.0f);
    control().setPosition(0);
    play(2, 9);
    EXPECT_EQ(rig.params.position, 5) << "fret 9 becomes the top of a five-fret window";
    EXPECT_EQ(control().windowTopFret, 9);
    // The window's notes come from the outer strings: 40 + 5 = 45 for the lowest fret on string 0
    // and 64 + 9 = 73 for the top fret on string 5.
    EXPECT_EQ(control().windowLowNote, 45);
    EXPECT_EQ(control().windowHighNote, 73);
    play(2, 3);
    EXPECT_EQ(rig.params.position, 3);
    auto fixed = NXCtrlExt {};
    // Fret 15 lies far above the window of frets 3 to 7, so an ordinary note here would move the
    // hand.
    fixed.string = 1;
    fixed.fret = 15;
    fixed.velocity = 90;
    fixed.strummed = true;
    control().standardNoteOn(fixed);
    EXPECT_EQ(rig.params.position, 3) << "a strummed note leaves the hand where it is";
}

TEST_F(StringFretChoiceTest, PositionStaysBetweenCapoAndItsMaximum)
{
    // The maximum is 18 with capo logic and 10 without, which puts the window's top at fret 22
    // either way (18 + 4, 10 + 12). The capo wins over the maximum: with the capo at 11 the
    // position is 11, although 10 is the usual limit.
    const std::tuple<bool, int, int, int> cases[] = { // capo logic, capo, asked, position
                                                      { true, 0, 25, 18 },   { false, 0, 25, 10 }, { true, 4, 2, 4 },
                                                      { false, 11, 12, 11 }, { true, 0, 7, 7 },    { false, 11, 3, 11 }
    };
    for (const auto& [capoLogic, capo, asked, position] : cases)
    {
        set(id::capoLogic, capoLogic ? 1.0f : 0.0f);
        set(id::capo, static_cast<float>(capo));
        // Called after the capo is set, because the capo is the lower bound for the position.
        control().setPosition(asked);
        EXPECT_EQ(rig.params.position, position);
        EXPECT_EQ(control().windowTopFret, position + (capoLogic ? 4 : 12));
        EXPECT_EQ(control().windowHighNote, 64 + control().windowTopFret);
    }
}

TEST_F(StringFretChoiceTest, ANewNoteOnAStringEndsTheOneRingingThere)
{
    play(2, 5);
    play(3, 5);
    rig.instrument.midiOutBuffer.clear();
    play(2, 7);
    ASSERT_EQ(control().heldNotes.size(), 2u);
    // New notes go to the end of heldNotes, so the string 3 note is now first and the fret 7 note
    // last.
    EXPECT_EQ(control().heldNotes[0].string, 3);
    EXPECT_EQ(control().heldNotes[1].fret, 7);
    const auto echoed = rig.echoes();
    ASSERT_EQ(echoed.size(), 1u) << "the module sends the release; its caller sends the note-on";
    EXPECT_EQ(echoed[0][0] & 0xF0, 0x80);
    EXPECT_EQ(echoed[0][1], 55);

    set(id::playMode, 1.0f);
    play(2, 9);
    EXPECT_EQ(control().heldNotes.size(), 3u) << "keyboard mode lets notes share a string";
    set(id::playMode, 2.0f);
    play(0, 1);
    EXPECT_EQ(control().heldNotes.size(), 3u) << "solo mode ends the first held note, whatever its string";
    // The string 3 note was first and is gone, one note was added, and the count stays at 3 with
    // the fret 7 note on string 2 in front.
    EXPECT_EQ(control().heldNotes[0].string, 2);
}

TEST_F(StringFretChoiceTest, AutoLegatoSlidesAndHammersOnTheSameString)
{
    set(id::autoLegato, 2.0f);
    play(2, 5, 80);
    auto slide = play(2, 7, 120);
    // Here 80 is the slide-up group of string 2; in the next check it is the velocity of the first
    // note.
    EXPECT_EQ(slide.group, 80);
    EXPECT_EQ(slide.velocity, 80) << "a slide keeps the picked note's velocity";
    // The hand slides by the distance between the frets: 0 + (7 - 5) = 2.
    EXPECT_EQ(rig.params.position, 2);
    ASSERT_EQ(control().heldNotes.size(), 1u);

    clearHeld();
    play(1, 0);
    EXPECT_EQ(play(1, 2).group, 87) << "no slide from an open string";

    clearHeld();
    set(id::autoLegato, 1.0f);
    play(4, 7);
    // On string 4 the pull-off and hammer-on groups are 32 and 8, two below the 34 and 10 of
    // string 2.
    EXPECT_EQ(play(4, 5).group, 32) << "a pull-off";
    EXPECT_EQ(play(4, 8).group, 8) << "a hammer-on";
}

TEST_F(StringFretChoiceTest, HammerOnsWaitForThePickAttackOfOrdinaryNotes)
{
    set(id::startTime, 35.0f);
    set(id::autoLegato, 1.0f);
    play(2, 7);
    rig.render(1);
    const auto pullOff = play(2, 5);
    EXPECT_FALSE(pushResult) << "the delay sends the note-on";
    EXPECT_EQ(pullOff.group, 34);
    // 15 ms at 44100 Hz and 120 BPM: the delays fall due on the 662nd frame.
    EXPECT_TRUE(rig.render(661).empty());
    // The 661 frames before stayed silent, so these two take in the 662nd, where both delays fire.
    // The release of 57 has to come before the note-on of 55, since both are on string 2.
    const auto late = rig.render(2);
    ASSERT_EQ(late.size(), 2u) << "the held note's release and the pull-off, together";
    EXPECT_EQ(late[0][0] & 0xF0, 0x80);
    EXPECT_EQ(late[0][1], 57);
    EXPECT_EQ(late[1][0] & 0xF0, 0x90);
    EXPECT_EQ(late[1][1], 55);
    EXPECT_TRUE(rig.instrument.clocks.empty()) << "fired delays are deleted";

    set(id::startTime, 50.0f);
    play(2, 7);
    // The wait is 50 ms less the start time, so it was 15 ms at 35 and is 0 here.
    EXPECT_TRUE(pushResult) << "with a start time of 50 ms nothing waits";
}

TEST_F(StringFretChoiceTest, SecondNoteOfAQuickChordAddsAStrokeNoiseInTurn)
{
    set(id::strokeNoise, 1.0f);
    // Five chords take the counter once round its four values and leave it at 1, the value the
    // last check expects to find unchanged.
    for (int chord = 0; chord < 5; ++chord)
    {
        SCOPED_TRACE(chord);
        play(1, 2);
        EXPECT_EQ(control().strokeNoiseCounter, chord % 4) << "the first note of a chord plays none";
        play(2, 2);
        EXPECT_EQ(control().strokeNoiseCounter, (chord + 1) % 4);
        play(3, 2);
        EXPECT_EQ(control().strokeNoiseCounter, (chord + 1) % 4) << "only the second note";
        // No frames are rendered between the chords, so it is the empty list of held notes that
        // makes the next note a first one.
        clearHeld();
    }
    play(1, 2);
    rig.render(400); // 9 ms
    play(2, 2);
    EXPECT_EQ(control().strokeNoiseCounter, 1) << "notes 9 ms apart are no chord";
}

TEST_F(StringFretChoiceTest, AStrummedPalmMuteDampsRingingStrings)
{
    play(0, 3);
    rig.params.articulation = 94;
    play(1, 3);
    NXCtrlExt muted;
    muted.string = 2;
    muted.fret = 3;
    muted.velocity = 100;
    muted.strummed = true;
    control().standardNoteOn(muted);
    // String 0 was picked before the switch to palm mute and has been ended; the palm-muted note
    // on string 1 stays held beside the new one.
    ASSERT_EQ(control().heldNotes.size(), 2u);
    EXPECT_EQ(control().heldNotes[0].string, 1);
    EXPECT_EQ(control().lastReleasedNote.string, 0);
}

TEST_F(StringFretChoiceTest, TheHoldPedalCutsTheLastReleasedNoteOfTheString)
{
    set(id::holdPedal, 1.0f);
    auto note = play(2, 5);
    // Taken off the list by hand, so that the note-off echoed below can only come from the
    // remembered last release and not from a held note.
    control().heldNotes.clear();
    control().releaseNote(note, false);
    rig.instrument.midiOutBuffer.clear();
    play(2, 7);
    const auto echoed = rig.echoes();
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0][1], 55);
}
} // namespace
