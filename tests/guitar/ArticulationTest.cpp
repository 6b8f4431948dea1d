/*
 * Plays notes through a guitar rig, or hands them straight to its control module, and checks which
 * sample group comes out for the articulation in force. setArticulation puts the current code in
 * the parameters, while the control module keeps the plain articulation that lies under a legato
 * mode. playKey with velocity 0 releases a key, and the last release may change the articulation
 * again. Notes built by hand go to standardNoteOn, which fills in their group. The tests of names
 * and group families need no rig.
 */
#include "GuitarRig.h"
#include "guitar/NXLocalGroupUtility.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

// Each test gets a fresh rig, so articulation, hand position and legato state do not leak from one
// test to the next.
class ArticulationTest : public ::testing::Test
{
protected:
    QOMLocalCtrlModule& control() { return rig.control; }
    QOMParameterList& params() { return rig.params; }

    zorvtest::GuitarRig rig;
};

TEST(ArticulationNames, SavedNamesSelectTheirCodesExactly)
{
    // The lookup is exact: a different case or a trailing space gives -1. Names sit in a table at
    // index code - 92, so code 95 is entry 3.
    EXPECT_EQ(NXLocalGroupUtility::articulationCode("Sus&PM"), 95);
    EXPECT_EQ(NXLocalGroupUtility::articulationCode("Sus"), 92);
    EXPECT_EQ(NXLocalGroupUtility::articulationCode("SG"), 99);
    EXPECT_EQ(NXLocalGroupUtility::articulationCode("sus"), -1);
    EXPECT_EQ(NXLocalGroupUtility::articulationCode("Sus "), -1);
    for (int code = 92; code <= 99; ++code)
        EXPECT_EQ(NXLocalGroupUtility::articulationCode(NXLocalGroupUtility::articulationNames_[code - 92]), code);
}

TEST(ArticulationNames, SampleGroupsBelongToTheirFamily)
{
    // The pairs probe the edges of the ranges: 83 belongs to family 0 but 82 to none, 18 to family
    // 1 but 19 to none, 30 to family 2 but 31 to none.
    const std::pair<int, int> cases[] = { { 83, 0 }, { 88, 0 },  { 13, 1 },  { 18, 1 }, { 25, 2 },
                                          { 30, 2 }, { 82, -1 }, { 19, -1 }, { 0, -1 }, { 31, -1 } };
    for (const auto& [group, family] : cases)
        EXPECT_EQ(NXLocalGroupUtility::articulationFamily(group), family) << "group " << group;
}

struct PlayedGroupCase
{
    // The first three values are played; string and group are what the note must come out with.
    int articulation, key, velocity, string, group;
};

TEST_F(ArticulationTest, EachArticulationPlaysItsGroups)
{
    const PlayedGroupCase cases[] = {
        { 92, 52, 100, 2, 86 },                        // sustain
        { 93, 52, 100, 1, 17 },                        // natural harmonic, from its table
        { 93, 52, 127, 2, 22 },                        // artificial harmonic
        { 94, 52, 100, 2, 28 },                        // palm mute
        { 95, 52, 64, 2, 86 },                         // hard: sustain
        { 95, 52, 63, 2, 28 },                         // soft: palm mute
        { 96, 52, 100, 2, 62 },                        // slide in: the hand is at fret 2 or higher
        { 97, 52, 100, 2, 86 },                        // a legato mode plays a lone note as the articulation under it
        { 98, 52, 100, 2, 86 }, { 99, 52, 100, 2, 3 }, // slide guitar
    };
    rig.params.setParameter(id::capoLogic, 1.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "articulation " << c.articulation << " velocity " << c.velocity);
        // The slide codes 96 and 99 move the hand to fret 2, and the rig is shared by all rows, so
        // the hand goes back first.
        control().setPosition(0);
        control().setArticulation(c.articulation);
        const auto msg = rig.playKey(c.key, c.velocity);
        EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
        EXPECT_EQ(msg.ext.string, c.string);
        EXPECT_EQ(msg.ext.group, c.group);
        // A sample may be recorded at another pitch than the key, but its note plus the
        // transposition must give the key that was played.
        EXPECT_EQ(msg.ext.note + msg.ext.transpose, c.key);
        rig.playKey(c.key, 0);
        // Going back to sustain makes the rows independent. Without it, code 98 would follow 97 as
        // a switch between legato modes instead of starting over sustain, which its expected group
        // 86 relies on.
        control().setArticulation(92);
    }
}

TEST_F(ArticulationTest, ALegatoModeRemembersThePlainArticulationUnderIt)
{
    control().setArticulation(94);
    control().setArticulation(97);
    EXPECT_EQ(control().savedArticulation, 94);
    EXPECT_EQ(params().articulation, 97);
    EXPECT_TRUE(control().legatoKeyActive);
    auto note = NXCtrlExt {};
    note.string = 3;
    note.fret = 5;
    note.velocity = 100;
    // Takes the note by reference and writes its group. String 3 gives 27, next to the 28 that
    // palm mute gives on string 2 in the table above.
    control().standardNoteOn(note);
    EXPECT_EQ(note.group, 27) << "a note not made legato plays palm mute";

    // Switching between the legato modes keeps the legato chord.
    control().legatoKeyActive = false;
    // 5 and the cleared flag are marks: entering a legato mode afresh would overwrite them, so
    // their survival shows that nothing was reset.
    control().legatoMinFret = 5;
    control().setArticulation(98);
    EXPECT_FALSE(control().legatoKeyActive);
    EXPECT_EQ(control().legatoMinFret, 5);
    EXPECT_EQ(control().savedArticulation, 94);
}

TEST_F(ArticulationTest, HarmonicsAreNeverRemembered)
{
    params().manualString = 3;
    control().setArticulation(93);
    EXPECT_EQ(params().manualString, -1) << "a harmonic picks its own string";
    // Another mark. Coming from a harmonic, code 98 does reset the chord, so 50 gives way to the
    // starting value 127, and sustain is remembered in place of 93.
    control().legatoMinNote = 50;
    control().setArticulation(98);
    EXPECT_EQ(control().savedArticulation, 92);
    EXPECT_EQ(control().legatoMinNote, 127) << "the legato chord starts afresh";
}

TEST_F(ArticulationTest, SlidesMoveTheHandToFretTwo)
{
    control().setArticulation(99);
    EXPECT_EQ(params().position, 2);
    // From fret 5 the slide leaves the hand alone: 2 is a minimum, not a fixed place.
    rig.params.setParameter(id::capo, 5.0f);
    control().setPosition(5);
    control().setArticulation(96);
    EXPECT_EQ(params().position, 5);
}

TEST_F(ArticulationTest, CodesBelowTheFirstAreIgnoredAndUnknownOnesPlayNothing)
{
    control().setArticulation(91);
    EXPECT_EQ(params().articulation, 92);
    // There is no matching upper limit: 100 is stored as it is, and the note then gets group -1,
    // meaning no group.
    control().setArticulation(100);
    EXPECT_EQ(params().articulation, 100);
    auto note = NXCtrlExt {};
    note.string = 2;
    note.fret = 3;
    note.velocity = 100;
    control().standardNoteOn(note);
    EXPECT_EQ(note.group, -1);
}

TEST_F(ArticulationTest, TheLastNoteOffEndsALegatoModeAndSlideIn)
{
    control().setArticulation(96);
    control().setArticulation(97);
    // Entering code 97 turned this flag on. Clearing it stands for letting go of the legato key,
    // without which the last note off would leave the mode in force.
    control().legatoKeyActive = false;
    rig.playKey(52);
    rig.playKey(52, 0);
    EXPECT_EQ(params().articulation, 92) << "a slide-in under the legato mode becomes sustain";

    control().setArticulation(96);
    rig.playKey(55);
    rig.playKey(57);
    rig.playKey(55, 0);
    EXPECT_EQ(params().articulation, 96) << "a note still sounds";
    rig.playKey(57, 0);
    EXPECT_EQ(params().articulation, 92);

    control().setArticulation(98);
    rig.playKey(52);
    rig.playKey(52, 0);
    EXPECT_EQ(params().articulation, 98) << "the legato key is still held: the mode stays";
}
} // namespace
