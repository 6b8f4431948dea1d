/*
 * Plays notes on a rigged guitar and checks what the control module does when a string stops,
 * joins another note or changes chord. Input arrives as keys through the rig or as messages from
 * fretboard(), and the outcome is read from heldNotes, the per-string delays and sliders, and the
 * instrument's list of running clocks. Sounds that are to start later sit in such a clock, so the
 * tests look for the clock or render audio until it fires. Rows of a table share one rig, so the
 * loops set or restore its state before the next row relies on it.
 */
#include "GuitarRig.h"
#include "params/QOMParamIds.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

class ReleaseAndLegatoTest : public ::testing::Test
{
protected:
    // Capo logic gives the hand a window of five frets, from the position to position + 4. The
    // expected positions in the tables below rest on that width.
    ReleaseAndLegatoTest() { set(id::capoLogic, 1.0f); }

    void set(int parameter, float value) { rig.params.setParameter(parameter, value); }
    QOMLocalCtrlModule& control() { return rig.control; }

    // A clock counts as running while the instrument's list holds its address, so this finds that
    // very object and not one with equal settings.
    bool running(NXClock& clock) const
    {
        const auto& clocks = rig.instrument.clocks;
        return std::find(clocks.begin(), clocks.end(), &clock) != clocks.end();
    }

    /** Sends a fretboard message (fret above the capo) through the control module. */
    NXCtrlMsg fretboard(int type, int string, int fret, int velocity = 100)
    {
        NXCtrlMsg msg;
        msg.type = type;
        msg.ext.string = string;
        msg.ext.fret = fret;
        msg.ext.velocity = velocity;
        // The module edits the message in place, so the copy returned below shows the outcome, for
        // example the type NoAction once a slider has taken the note over.
        control().processCtrlMsg(msg);
        return msg;
    }

    zorvtest::GuitarRig rig;
};

struct ReleaseSoundCase
{
    int articulation, key;
    bool holdPedal, autoOffVelocity, scheduled;
    // Compared only in rows that expect a scheduled sound; the 0 in the other rows is never read.
    int velocity;
};

TEST_F(ReleaseAndLegatoTest, ANoteOffAddsTheReleaseSoundOfFrettedNotes)
{
    const ReleaseSoundCase cases[] = {
        { 92, 43, false, false, true, 30 }, // string 0, fret 3: the softer of the two velocities
        { 92, 43, false, true, true, 100 }, // fixed off velocity: the note's own
        { 92, 40, false, false, false, 0 }, // an open string
        { 94, 43, false, false, false, 0 }, // palm mute
        { 99, 43, false, false, false, 0 }, // slide guitar
        { 92, 43, true, false, false, 0 },  // the hold pedal keeps the string ringing
    };
    set(id::fretSound, 1.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "articulation " << c.articulation << " key " << c.key);
        // With the hand at position 0, keys 40 and 43 land on string 0, whose open note is 40:
        // fret 0 and fret 3.
        control().setPosition(0);
        control().setArticulation(c.articulation);
        set(id::holdPedal, c.holdPedal ? 1.0f : 0.0f);
        set(id::autoOffVelocity, c.autoOffVelocity ? 1.0f : 0.0f);
        rig.playKey(c.key, 100);
        // The off velocity of 30 is below the 100 the key was struck with, so the expected
        // velocity shows which of the two was taken: 30 as the softer, 100 when autoOffVelocity is
        // on.
        rig.releaseKey(c.key, 30);
        auto& delay = control().stringDelays[0];
        EXPECT_EQ(running(delay), c.scheduled);
        if (c.scheduled)
        {
            EXPECT_EQ(delay.message.type, NXCtrlMsg::NoteOn);
            EXPECT_EQ(delay.message.ext.group, 49);
            EXPECT_EQ(delay.message.ext.velocity, c.velocity);
            EXPECT_FALSE(delay.message.ext.uiNote);
            EXPECT_TRUE(running(control().moduleDelay)) << "the lifted finger's fret sound";
            EXPECT_EQ(control().moduleDelay.message.ext.group, 6);
        }
        // Delays started by this row must not carry over, because rows marked as not scheduled
        // expect string 0's delay to be idle.
        rig.instrument.reset();
        control().setArticulation(92);
    }
}

TEST_F(ReleaseAndLegatoTest, ANoteOnTheStringCancelsThePendingReleaseSound)
{
    rig.playKey(43);
    rig.releaseKey(43, 64);
    ASSERT_TRUE(running(control().stringDelays[0]));
    // Key 44 is fret 4 of string 0 (40 + 4), the same string whose release sound is still waiting.
    rig.playKey(44);
    EXPECT_FALSE(running(control().stringDelays[0]));
}

TEST_F(ReleaseAndLegatoTest, AnEditorNoteOffUsesTheSofterVelocity)
{
    fretboard(NXCtrlMsg::NoteOn, 2, 3, 90);
    fretboard(NXCtrlMsg::NoteOff, 2, 3, 40);
    EXPECT_TRUE(control().heldNotes.empty());
    // The release groups count down as the string number rises: 49 for string 0 in the test above,
    // 47 for string 2 here.
    EXPECT_EQ(control().stringDelays[2].message.ext.group, 47);
    EXPECT_EQ(control().stringDelays[2].message.ext.velocity, 40);
}

TEST_F(ReleaseAndLegatoTest, AHarmonicCompanionIsReleasedWithItsNote)
{
    set(id::startTime, 35.0f);
    NXCtrlExt hammered;
    // The note goes straight to releaseNote, so the fields that placing a note would fill are set
    // by hand. They must agree with each other: string 2 opens on 50, and 50 + 7 gives the note
    // 57.
    hammered.string = hammered.playedString = 2;
    hammered.fret = hammered.playedFret = 7;
    hammered.note = 57;
    hammered.group = 10;
    hammered.velocity = 90;
    control().releaseNote(hammered, false);
    EXPECT_EQ(rig.instrument.clocks.size(), 1u) << "a hammer-on's release waits for the pick attack";
    hammered.withHarmonic = true;
    control().releaseNote(hammered, false);
    // One clock is left from the first call, and this call adds two, one for the note and one for
    // its companion.
    EXPECT_EQ(rig.instrument.clocks.size(), 3u) << "the companion waits with it";
    // The wait is 50 ms less the start time: 50 - 35 = 15 ms, about 662 frames at 44100 Hz, so 700
    // frames take in the three delays.
    rig.render(700);
    EXPECT_TRUE(rig.instrument.clocks.empty());
}

TEST_F(ReleaseAndLegatoTest, LiftingAHammeredFingerPullsOffToTheNoteItCut)
{
    set(id::autoLegato, 1.0f);
    set(id::startTime, 50.0f);
    control().setArticulation(98);
    control().legatoKeyActive = false; // the legato key's chord time is over
    rig.playKey(52);                   // string 2, fret 2
    EXPECT_EQ(rig.playKey(54, 90).ext.group, 10) << "a hammer-on";
    // Drops the echoes of the two note-ons, so that what is read below comes from the release
    // alone.
    rig.instrument.midiOutBuffer.clear();
    rig.releaseKey(54, 64);
    // Key 54 took over string 2 from key 52, which is still down. Lifting 54 therefore leaves one
    // held note, the earlier one at fret 2, sounded again as a pull-off.
    ASSERT_EQ(control().heldNotes.size(), 1u);
    const auto& back = control().heldNotes[0];
    EXPECT_EQ(back.playedFret, 2);
    EXPECT_EQ(back.group, 34) << "a pull-off";
    EXPECT_EQ(back.velocity, 90) << "with the lifted finger's velocity";
    const auto echoed = rig.echoes();
    ASSERT_FALSE(echoed.empty());
    EXPECT_EQ(echoed.back()[0] & 0xF0, 0x90);
    EXPECT_EQ(echoed.back()[1], 52);
    // A string still sounds, so the legato articulation stays until the release of key 52 below.
    EXPECT_EQ(rig.params.articulation, 98);

    rig.releaseKey(52, 64);
    EXPECT_TRUE(control().heldNotes.empty());
    EXPECT_EQ(rig.params.articulation, 92) << "the last string let go ends the legato mode";
}

// One call of legatoCheckPos: moves is the legato key's setting, and fixed marks the held note,
// not the new one, as strummed.
struct CheckPosCase
{
    int articulation;
    bool moves, fixed;
    int position, heldFret, newFret, expected;
};

TEST_F(ReleaseAndLegatoTest, TheHandFollowsLegatoNotes)
{
    const CheckPosCase cases[] = {
        { 98, true, false, 0, 3, 7, 3 }, // a hammer-on above the window: just far enough
        { 98, true, false, 5, 7, 3, 3 }, // below the hand: down to the fret
        { 98, true, false, 2, 4, 5, 2 }, // inside the window: nothing
        { 97, true, false, 3, 5, 8, 6 }, // a slide moves the hand by its distance
        { 97, true, false, 3, 5, 5, 3 }, { 97, false, false, 3, 5, 8, 3 }, // a soft legato key leaves the hand
        { 97, true, true, 3, 5, 8, 3 },                                    // as does a note whose producer fixed it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "articulation " << c.articulation << " from " << c.heldFret << " to "
                                        << c.newFret);
        rig.params.articulation = c.articulation;
        control().legatoMovesPosition = c.moves;
        control().setPosition(c.position);
        NXCtrlExt held, next;
        held.playedFret = c.heldFret;
        held.strummed = c.fixed;
        next.playedFret = c.newFret;
        // Traced for position 0 and fret 7: the window ends at 4, so a hammer-on moves the hand to
        // 7 - 4 = 3. A slide from 5 to 8 at position 3 gives 3 + (8 - 5) = 6, even if the new fret
        // was nearly in reach.
        control().legatoCheckPos(next, held);
        EXPECT_EQ(rig.params.position, c.expected);
    }
}

// Position is where the hand should end up; where it starts is worked out from heldFret in the
// loop.
struct FretboardLegatoCase
{
    int articulation, heldFret, newFret, group, position;
};

TEST_F(ReleaseAndLegatoTest, LegatoModesJoinAFretboardNoteToTheSoundingString)
{
    const FretboardLegatoCase cases[] = {
        { 98, 5, 7, 10, 3 },                      // hammer-on; the hand reaches fret 7
        { 98, 7, 5, 34, 3 },                      // pull-off
        { 97, 5, 7, 80, 3 },                      // slide up: the hand slides with it
        { 97, 5, 3, 56, 0 },                      // slide down
        { 97, 0, 2, 86, 2 },                      // no slide from an open string: picked
        { 97, 2, 0, 86, 0 },                      // nor onto one
        { 97, 2, 1, 56, 0 }, { 98, 5, 5, 86, 1 }, // the same fret again: picked anew
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "articulation " << c.articulation << " from " << c.heldFret << " to "
                                        << c.newFret);
        // Puts the held fret at the top of the window where it can, so fret 5 starts the hand at
        // 1. A hammer-on to 7 then needs 7 - 4 = 3, a slide to 7 gives 1 + 2 = 3, and a slide to 3
        // would give -1, which is held at 0.
        control().setPosition(std::max(0, c.heldFret - 4));
        control().setArticulation(c.articulation);
        fretboard(NXCtrlMsg::NoteOn, 2, c.heldFret);
        fretboard(NXCtrlMsg::NoteOn, 2, c.newFret);
        ASSERT_EQ(control().heldNotes.size(), 1u);
        EXPECT_EQ(control().heldNotes[0].playedFret, c.newFret);
        EXPECT_EQ(control().heldNotes[0].group, c.group);
        EXPECT_EQ(rig.params.position, c.position);
        // Emptied directly, so the next row's first note finds nothing to join on string 2.
        control().heldNotes.clear();
        control().setArticulation(92);
        rig.instrument.reset();
    }
}

TEST_F(ReleaseAndLegatoTest, ALongLegatoSlidePassesEveryFret)
{
    // The two-fret slides in the table above sound at once as a single note; this jump of five
    // frets goes to the string's slider, which steps through the frets in between.
    control().setArticulation(97);
    fretboard(NXCtrlMsg::NoteOn, 2, 3, 80);
    EXPECT_EQ(fretboard(NXCtrlMsg::NoteOn, 2, 8, 100).type, NXCtrlMsg::NoAction) << "the slider plays it";
    auto& slider = control().stringSliders[2];
    EXPECT_EQ(slider.current, 4);
    EXPECT_EQ(slider.target, 8);
    EXPECT_EQ(slider.stepTime, 43);
    // Twelve blocks are 12288 frames, enough for the slider to step from fret 4 to 8. A target of
    // -1 means it is idle again.
    for (int block = 0; block < 12; ++block)
        rig.render(1024);
    EXPECT_EQ(slider.target, -1);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    EXPECT_EQ(control().heldNotes[0].playedFret, 8);
    EXPECT_EQ(control().heldNotes[0].group, 80);
    EXPECT_EQ(control().heldNotes[0].velocity, 80) << "the picked note's velocity slides along";

    fretboard(NXCtrlMsg::NoteOn, 2, 3);
    rig.render(1024);
    // The slide back from 8 to 3 must still be under way here, or the note-off below would not
    // show that it can be stopped.
    ASSERT_NE(slider.target, -1);
    fretboard(NXCtrlMsg::NoteOff, 2, 3);
    EXPECT_EQ(slider.target, -1) << "letting go of the goal stops the slide";
    EXPECT_TRUE(control().heldNotes.empty()) << "and lets go the fret it reached";
}

TEST_F(ReleaseAndLegatoTest, AHardChordChangeCutsEverythingWithAScratch)
{
    // Both chords keep their default frets, so the cut below cannot come from strings that move;
    // it follows from the high velocity.
    NXChordV1 from, to;
    fretboard(NXCtrlMsg::NoteOn, 1, 3);
    fretboard(NXCtrlMsg::NoteOn, 2, 2);
    // The flag flips when a scratch sounds, so comparing it before and after a change tells
    // whether there was one.
    const bool scratch = control().scratchAlternate;
    control().chordChanged(from, to, 100);
    EXPECT_TRUE(control().heldNotes.empty());
    EXPECT_NE(control().scratchAlternate, scratch) << "the scratch noise sounded";
    EXPECT_FALSE(control().userChordLatch);

    set(id::chordMode, 1.0f);
    control().chordChanged(from, to, 100);
    EXPECT_TRUE(control().userChordLatch);
    fretboard(NXCtrlMsg::NoteOn, 1, 3);
    control().chordChanged(to, from, 100);
    EXPECT_EQ(control().heldNotes.size(), 1u) << "latched: further hard changes do nothing";

    // Cleared by hand, since a set latch would swallow the next hard change and the check on the
    // user chord would prove nothing.
    control().userChordLatch = false;
    NXChordV1 user;
    user.type = "User";
    const bool before = control().scratchAlternate;
    control().chordChanged(from, user, 100);
    EXPECT_TRUE(control().heldNotes.empty());
    EXPECT_EQ(control().scratchAlternate, before) << "a user chord in detect mode: no scratch";
    EXPECT_FALSE(control().userChordLatch);
}

TEST_F(ReleaseAndLegatoTest, ASoftChordChangeReleasesTheStringsThatMove)
{
    NXChordV1 from, to; // from: C major, open position
    // Only string 1 differs from the default chord, going from fret 3 to 5; string 2 keeps fret 2
    // and must go on sounding. A fret of -1 leaves the string out.
    to.frets = { -1, 5, 2, 0, 1, 0 };
    fretboard(NXCtrlMsg::NoteOn, 1, 3);
    fretboard(NXCtrlMsg::NoteOn, 2, 2);
    control().chordChanged(from, to, 40);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    EXPECT_EQ(control().heldNotes[0].string, 2);
    const auto& sent = control().chordChangeMessages;
    ASSERT_EQ(sent.size(), 3u);
    // The first two messages are the same release, for note 45 + 3 = 48 on string 1, and differ in
    // the processed flag checked below.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(sent[i].ext.string, 1);
        EXPECT_EQ(sent[i].ext.fret, 3);
        EXPECT_EQ(sent[i].ext.note, 48);
        EXPECT_EQ(sent[i].ext.group, 87);
    }
    EXPECT_FALSE(sent[0].processed) << "first through the control module";
    EXPECT_TRUE(sent[1].processed) << "then to the voices directly";
    EXPECT_EQ(sent[2].ext.group, 18) << "the companion";
    EXPECT_EQ(sent[2].ext.note, 47);
    EXPECT_EQ(sent[2].ext.velocity, 126);
    EXPECT_EQ(sent[1].type, NXCtrlMsg::CutNoteOff);
}

TEST_F(ReleaseAndLegatoTest, InALegatoModeAChordChangeHammersTheSoundingStrings)
{
    NXChordV1 from, to;
    from.frets = { -1, -1, 5, 5, -1, -1 };
    to.frets = { -1, -1, 7, -1, -1, -1 };
    control().setArticulation(98);
    // The held notes match the frets of the chord being left. String 2 then moves from 5 to 7 and
    // is hammered, while string 3 has -1 in the new chord and is released.
    fretboard(NXCtrlMsg::NoteOn, 2, 5);
    fretboard(NXCtrlMsg::NoteOn, 3, 5);
    control().chordChanged(from, to, 90);
    ASSERT_EQ(control().heldNotes.size(), 1u) << "string 3 is let go";
    EXPECT_EQ(control().heldNotes[0].playedString, 2);
    EXPECT_EQ(control().heldNotes[0].playedFret, 7);
    EXPECT_EQ(control().heldNotes[0].group, 10) << "a hammer-on";
}
} // namespace
