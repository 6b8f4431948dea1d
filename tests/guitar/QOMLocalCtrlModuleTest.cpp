/*
 * Drives the control module with parameters, keys and editor messages and checks where notes land
 * on the fretboard and what state they leave behind. A played key gets its string from the hand
 * position, from a string key pressed before it, or from the open-string rules; editor notes name
 * theirs. Each placed note is tracked in heldNotes and in the stack of its string, and a release
 * has to clear both. The remaining tests cover reset, the clocks that the module lends to the
 * instrument, and list capacity.
 */
#include "GuitarRig.h"
#include "TabTestSongs.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

class ControlModuleTest : public ::testing::Test
{
protected:
    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }

    /** Sets capo logic and puts the hand at a fret, as the parameter dispatcher does. */
    void capoLogic(bool on, int position = 0)
    {
        set(id::capoLogic, on ? 1.0f : 0.0f);
        // Set after the parameter, so that the hand is placed under the new mode.
        control().setPosition(position);
    }

    QOMLocalCtrlModule& control() { return rig.control; }
    QOMParameterList& params() { return rig.params; }

    /** A note on a string and fret as the fretboard names it. */
    static NXCtrlExt fretted(int string, int fret, int velocity = 100)
    {
        NXCtrlExt note;
        note.string = string;
        note.fret = fret;
        note.velocity = velocity;
        return note;
    }

    NXCtrlMsg playKey(int key, int velocity = 100) { return rig.playKey(key, velocity); }

    zorvtest::GuitarRig rig;
};

// The window reaches from the low open string, 40, to the top string plus its reach: 64 + 12 = 76
// without capo logic, 64 + 4 = 68 with it. The riffer must point at the module's own array of open
// strings, so the addresses are compared.
TEST_F(ControlModuleTest, AFreshModuleStartsInStandardTuningAtTheNut)
{
    EXPECT_EQ(rig.instrument.controlModule, &control());
    EXPECT_EQ(params().articulation, 92);
    EXPECT_EQ(params().position, 0);
    EXPECT_EQ(params().manualString, -1);
    EXPECT_FALSE(params().capoKeyMode);
    EXPECT_TRUE(control().heldNotes.empty());
    const int open[] = { 40, 45, 50, 55, 59, 64 };
    EXPECT_TRUE(std::equal(std::begin(open), std::end(open), control().openStringNotes));
    EXPECT_EQ(control().windowLowNote, 40);
    EXPECT_EQ(control().windowHighNote, 76) << "capo logic off: twelve frets";
    EXPECT_EQ(control().riffer.openStrings, control().openStringNotes);

    set(id::capoLogic, 1.0f);
    QOMLocalCtrlModule withCapoLogic(&rig.api, &rig.instrument, &rig.params, &rig.controller);
    EXPECT_EQ(withCapoLogic.windowLowNote, 40);
    EXPECT_EQ(withCapoLogic.windowHighNote, 68);
    EXPECT_EQ(rig.instrument.controlModule, &withCapoLogic);
    // The second module registered itself with the instrument when it was built, so the fixture's
    // module is put back before the second one is destroyed.
    rig.instrument.controlModule = &control();
}

// Gives each piece of state a value other than its resting one, so that a reset that skips one
// shows up. The tab is moved to measure 1, beat 2 to make the rewind visible.
TEST_F(ControlModuleTest, ResetForgetsModeKeysAndStopsTheTransportsButNoNotes)
{
    auto held = fretted(2, 5);
    ASSERT_TRUE(control().standardNoteOn(held));
    control().capoKeyNote = control().heldSusPmKey = control().strumActionKey = control().patternKey = 40;
    control().chordKeys = { 48, 52 };
    control().userChordLatch = true;
    ASSERT_TRUE(control().tabPlayer.setSong(makeGuitarSong(2, 4)));
    ASSERT_TRUE(control().tabPlayer.jumpToBeat(1, 2));
    // The switches show a sequencer and a tab on (a stopped one releases every note, which is its own
    // business).
    params().params[id::sequencerPlay]->storeValue(1.0f);
    params().params[id::tabPlay]->storeValue(1.0f);

    control().reset();
    EXPECT_EQ(control().heldNotes.size(), 1u) << "notes are the instrument reset's business";
    EXPECT_EQ(control().capoKeyNote, -1);
    EXPECT_EQ(control().heldSusPmKey, -1);
    EXPECT_EQ(control().strumActionKey, -1);
    EXPECT_EQ(control().patternKey, -1);
    EXPECT_FALSE(control().userChordLatch);
    EXPECT_TRUE(control().chordKeys.empty());
    const std::vector<std::pair<int, float>> stopped = { { id::sequencerPlay, 0.0f }, { id::tabPlay, 0.0f } };
    // Comparing the whole list also fixes the order and rules out further writes.
    EXPECT_EQ(rig.api.fromAudio, stopped);
    EXPECT_EQ(control().tabPlayer.measureIndex, 0) << "a tab that does not follow the host rewinds";
    EXPECT_EQ(control().tabPlayer.beatIndex, 0);

    rig.api.fromAudio.clear();
    control().reset();
    EXPECT_TRUE(rig.api.fromAudio.empty()) << "nothing runs any more";
}

// The frets give 40 + 3 = 43 and 55 + 3 = 58, and the note-offs come in the order in which the
// notes were started.
TEST_F(ControlModuleTest, InstrumentResetReleasesEveryHeldNote)
{
    for (int s : { 0, 3 })
    {
        auto note = fretted(s, 3);
        control().standardNoteOn(note);
    }
    rig.instrument.midiOutBuffer.clear();
    rig.instrument.reset();
    EXPECT_TRUE(control().heldNotes.empty());
    const auto echoed = rig.echoes();
    ASSERT_EQ(echoed.size(), 2u);
    EXPECT_EQ(echoed[0][0] & 0xF0, 0x80);
    EXPECT_EQ(echoed[0][1], 43);
    EXPECT_EQ(echoed[1][1], 58);
}

// The note on string 2 must remove the delay of its own string and the module's shared one, but
// leave string 3's running. Otherwise a late release sound would play over the new note, or string
// 3 would lose its own.
TEST_F(ControlModuleTest, ANewNoteOnTheStringCancelsItsPendingReleaseSoundAndTheFretSound)
{
    auto& timing = params().timing;
    // The casts give the list one element type, as the delays have to be handed over as NXClock
    // pointers.
    for (NXClock* pending :
         { static_cast<NXClock*>(&control().stringDelays[2]), static_cast<NXClock*>(&control().moduleDelay),
           static_cast<NXClock*>(&control().stringDelays[3]) })
        rig.instrument.addClock(pending, 10.0, timing.ppqPerMs, &timing.ppqPerSample, 0.0, false, false, true);
    auto note = fretted(2, 3);
    control().standardNoteOn(note);
    EXPECT_EQ(rig.instrument.clocks, std::vector<NXClock*> { &control().stringDelays[3] });
    rig.instrument.reset();
}

// --- Played MIDI notes: the capo-logic hand position picks the string. ---

struct PlacementCase
{
    bool capoLogic;
    int key, string, fret;
};

// The hand is at the nut, and the mode decides how far a string is followed. Key 51 is fret 1 on
// string 2 (50 + 1) with capo logic, but fret 6 on string 1 (45 + 6) without it. The key always
// equals note plus transpose, whichever sample is used.
TEST_F(ControlModuleTest, PlayedNotesTakeTheStringTheHandPositionGives)
{
    const PlacementCase cases[] = { { true, 52, 2, 2 },  { true, 59, 4, 0 }, { true, 64, 5, 0 },  { true, 51, 2, 1 },
                                    { false, 51, 1, 6 }, { true, 60, 4, 1 }, { false, 60, 3, 5 }, { false, 40, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.capoLogic ? " capo logic" : ""));
        capoLogic(c.capoLogic);
        const auto msg = playKey(c.key);
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.string, c.string);
        EXPECT_EQ(msg.ext.fret, c.fret);
        EXPECT_EQ(msg.ext.group, 88 - c.string);
        EXPECT_EQ(msg.ext.note + msg.ext.transpose, c.key);
        playKey(c.key, 0);
        EXPECT_TRUE(control().heldNotes.empty()) << "the note-off finds the note";
    }
}

// At the nut the window ends at note 68. Key 75 is fret 11 on string 5, so the hand moves just far
// enough: 7 + 4 = 11.
TEST_F(ControlModuleTest, ANoteAboveTheWindowMovesTheHandUp)
{
    capoLogic(true);
    const auto msg = playKey(75);
    EXPECT_EQ(params().position, 7);
    EXPECT_EQ(control().windowTopFret, 11);
    EXPECT_EQ(msg.ext.string, 5);
    EXPECT_EQ(msg.ext.fret, 11);
}

// Note 43 is 40 + 3, exactly the capo fret on string 0. It counts as an open string, so the hand
// stays at 5 although fret 3 lies below it.
TEST_F(ControlModuleTest, OpenStringFirstPlaysTheCapoStringWithoutMovingTheHand)
{
    set(id::capo, 3.0f);
    capoLogic(true, 5);
    set(id::openStringFirst, 1.0f);
    set(id::firstOpenStringToggle, 1.0f);
    NXCtrlExt note;
    note.note = 43;
    note.velocity = 90;
    EXPECT_TRUE(control().midiCapoNoteOn(note));
    EXPECT_EQ(note.string, 0);
    EXPECT_EQ(note.fret, 3);
    EXPECT_EQ(params().position, 5);
    EXPECT_FALSE(note.followsBend) << "a capo string does not bend without the poly bender";
}

// String 1 is already held, so the note on string 3 does not bend. Note 42 goes to string 0, below
// both, and becomes the one that follows the bend.
TEST_F(ControlModuleTest, WithoutThePolyBenderOnlyTheLowestHeldStringBends)
{
    capoLogic(true);
    playKey(47); // string 1, fret 2
    auto higher = fretted(3, 5);
    higher.note = 60;
    ASSERT_TRUE(control().midiCapoNoteOn(higher));
    EXPECT_FALSE(higher.followsBend);
    NXCtrlExt lower;
    lower.note = 42; // string 0
    control().midiCapoNoteOn(lower);
    EXPECT_TRUE(lower.followsBend);
}

// --- String-manual mode: a string key names the string of the next note. ---

struct StringManualCase
{
    int string, key;
    bool legatoMoves;
    int playedFret, position; // playedFret -1: nothing plays
};

// The hand starts at fret 2 in each case. Fret 13 on string 2 gives position 13 - 4 = 9, while on
// string 3 fret 8 gives 8 - 4 + 1 = 5. With legatoMoves false, fret 7 plays above the window and
// the hand stays.
TEST_F(ControlModuleTest, AStringKeyPlacesTheNextNoteOnItsString)
{
    const StringManualCase cases[] = {
        { 1, 44, false, -1, 2 }, // below the string's open note: nothing
        { 2, 57, false, 7, 2 },  // the hand stays
        { 3, 63, true, 8, 5 },   // above the window: the hand reaches one fret further on string 3
        { 2, 63, true, 13, 9 },  // ... exactly to the top of the window elsewhere
        { 4, 60, true, 1, 1 },   // below the hand: the hand goes down to the fret
        { 0, 63, false, 23, 2 }, // beyond the top fret: nothing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "string " << c.string << " key " << c.key);
        capoLogic(true, 2);
        control().legatoMovesPosition = c.legatoMoves;
        params().manualString = c.string;
        const auto msg = playKey(c.key);
        EXPECT_EQ(params().manualString, -1) << "the string key holds for one note, played or not";
        EXPECT_EQ(params().position, c.position);
        // Both ways of playing nothing end here: below the open string, and beyond the top fret,
        // as 63 - 40 = 23 is. There is no note to release in these cases.
        if (c.playedFret < 0 || c.playedFret > QOMLocalCtrlModule::topFret)
        {
            EXPECT_EQ(msg.type, NXCtrlMsg::NoAction);
            EXPECT_TRUE(control().heldNotes.empty());
            continue;
        }
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.string, c.string);
        EXPECT_EQ(msg.ext.playedFret, c.playedFret);
        ASSERT_EQ(control().stringNotes[c.string].size(), 1u);
        playKey(c.key, 0);
        EXPECT_TRUE(control().heldNotes.empty());
    }
}

// The order of the first three rows matters: key 89 switches between groups 52 and 50 on each
// press. Key 102 sends group -1 and is still a NoteOn.
TEST_F(ControlModuleTest, EffectKeysPlayTheirSoundsAndAlternateTheScratch)
{
    const std::pair<int, int> keys[] = { { 89, 52 }, { 89, 50 }, { 89, 52 }, { 90, 65 }, { 91, 43 },  { 92, 74 },
                                         { 93, 72 }, { 94, 75 }, { 95, 73 }, { 96, 76 }, { 101, 51 }, { 102, -1 } };
    for (const auto& [key, group] : keys)
    {
        SCOPED_TRACE(key);
        const auto msg = playKey(key, 77);
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.group, group);
        EXPECT_EQ(msg.ext.velocity, 77);
        EXPECT_FALSE(msg.ext.cuttable) << "a fast release of other notes does not cut effect sounds";
    }
}

// String 2 at fret 3 above capo 2 becomes fret 5, note 50 + 5 = 55. The note-off again gives fret
// 3 and needs the same shift to find the note. Fret 21 passes as sent but ends at 21 + 2 = 23.
TEST_F(ControlModuleTest, EditorNotesCountTheirFretFromTheCapo)
{
    set(id::capo, 2.0f);
    NXCtrlMsg msg;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext = fretted(2, 3);
    control().processCtrlMsg(msg);
    EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
    EXPECT_EQ(msg.ext.fret, 5);
    EXPECT_EQ(msg.ext.note, 55);

    NXCtrlMsg off;
    off.type = NXCtrlMsg::NoteOff;
    off.ext = fretted(2, 3);
    control().processCtrlMsg(off);
    EXPECT_EQ(off.type, NXCtrlMsg::NoAction);
    EXPECT_TRUE(control().heldNotes.empty());

    msg.ext = fretted(2, 21);
    control().processCtrlMsg(msg);
    EXPECT_EQ(msg.type, NXCtrlMsg::NoAction) << "fret 23 is off the fretboard";
}
} // namespace

namespace
{
TEST_F(ControlModuleTest, AKeyReleaseForgetsEveryPlacementOfThatKey)
{
    playKey(52);
    playKey(52); // the second stroke cuts the first on the same string
    ASSERT_EQ(control().heldNotes.size(), 1u);
    playKey(52, 0);
    EXPECT_TRUE(control().heldNotes.empty());
    for (const auto& onString : control().stringNotes)
        EXPECT_TRUE(onString.empty());
}

// The instrument keeps plain pointers to clocks that are members of the module, so the destructor
// has to take out its own, or the next render would use freed memory. It must also unregister the
// module and return the mod wheel factor to 1.
TEST_F(ControlModuleTest, ADestroyedModuleLeavesTheInstrumentNoClockOfItsOwn)
{
    auto& timing = params().timing;
    {
        QOMLocalCtrlModule other(&rig.api, &rig.instrument, &rig.params, &rig.controller);
        for (NXClock* clock :
             { static_cast<NXClock*>(&other.autoModWheel), static_cast<NXClock*>(&other.stringDelays[4]) })
            rig.instrument.addClock(clock, 10.0, timing.ppqPerMs, &timing.ppqPerSample, 0.0, true, false, true);
        rig.render(8);
        EXPECT_EQ(rig.instrument.clocks.size(), 1u) << "the fired delay left; the mod wheel runs on";
    }
    EXPECT_TRUE(rig.instrument.clocks.empty());
    EXPECT_EQ(rig.instrument.controlModule, nullptr);
    EXPECT_EQ(rig.instrument.modWheelFactor, 1.0f);
    // The destroyed module cleared the registration, so the fixture's module is put back.
    rig.instrument.controlModule = &control();
}
} // namespace

TEST_F(ControlModuleTest, NoteOnsWithoutNoteOffsKeepTheNoteListsAtTheirSize)
{
    // A keyboard that never sends note-offs must not make the audio thread grow its lists: the
    // string stacks fill up first.
    std::vector<size_t> capacities { control().heldNotes.capacity() };
    for (const auto& string : control().stringNotes)
        capacities.push_back(string.capacity());
    // Cycles through keys 40 to 79 without a release, enough to fill at least one string's stack.
    // A vector's capacity changes when it grows, so equal capacities before and after show that no
    // list was reallocated to a larger size.
    for (int i = 0; i < 1000; ++i)
        playKey(40 + i % 40);

    std::vector<size_t> after { control().heldNotes.capacity() };
    size_t fullest = 0;
    for (const auto& string : control().stringNotes)
    {
        after.push_back(string.capacity());
        fullest = std::max(fullest, string.size());
    }
    EXPECT_EQ(after, capacities);
    // Entry 0 is the capacity of heldNotes, so entry 1 is string 0's. Reaching it proves that the
    // limit was really met.
    EXPECT_EQ(fullest, capacities[1]) << "a stack that filled up keeps its newest notes";
}
