/*
 * Checks what follows from setting chord parameters. Root, type and position of a slot together
 * select preset frets, unless the type or position marks the chord as drawn by hand. The chord
 * mode and selected slot decide which chord object the strummer points to. Whether a change
 * reaches the chord also depends on the preparation and loading flags, so the fixture marks the
 * plug-in as prepared and single tests undo that.
 */
#include "GuitarRig.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

constexpr int slot = 4;
constexpr int rootOfSlot = id::firstChordRoot + slot;
constexpr int typeOfSlot = id::firstChordType + slot;
constexpr int positionOfSlot = id::firstChordPosition + slot;
using id::chordIndex;
using id::chordPage;
// String 6 comes first, and -1 stands for a string that is not played.
constexpr NXChordFrets drawn { -1, 5, 14, 4, 3, 2 };

class ChordParametersTest : public ::testing::Test
{
protected:
    ChordParametersTest() { params().firstPreparation = 1; }

    QOMParameterList& params() { return rig.params; }
    NXChordV1& chord() { return params().chords[slot]; }
    // Returns the pointer itself, so tests compare which chord object is played and not whether
    // two chords look alike.
    const NXChordV1* strummed() { return rig.control.strummer.chord; }

    zorvtest::GuitarRig rig;
};

TEST_F(ChordParametersTest, ASlotTakesThePresetOfItsRootTypeAndPosition)
{
    params().setParameter(rootOfSlot, 9.0f);
    params().setParameter(typeOfSlot, 1.0f);
    params().setParameter(positionOfSlot, 1.0f);
    EXPECT_EQ(chord().root, "A");
    EXPECT_EQ(chord().type, "min");
    EXPECT_EQ(chord().presetIndex, chordPresetIndex(1, 9, 1));
    EXPECT_EQ(chord().frets, (NXChordFrets { 5, 7, 7, 5, 5, 5 }));
}

TEST_F(ChordParametersTest, UserTypeOrPositionKeepTheDrawnFrets)
{
    chord().frets = drawn;
    params().setParameter(typeOfSlot, 30.0f);
    EXPECT_EQ(chord().type, "User");
    EXPECT_EQ(chord().frets, drawn);

    // The position becomes 3 while the type is still "User". In the other order, the change to
    // "Maj" would look up a preset and overwrite the drawn frets.
    params().setParameter(positionOfSlot, 3.0f);
    params().setParameter(typeOfSlot, 0.0f);
    EXPECT_EQ(chord().type, "Maj");
    EXPECT_EQ(chord().voicing, 3);
    EXPECT_EQ(chord().frets, drawn);

    // With type 0, root 0 and position 0 the slot is back on the first preset, which replaces the
    // drawing.
    params().setParameter(positionOfSlot, 0.0f);
    EXPECT_EQ(chord().presetIndex, 0);
    EXPECT_EQ(chord().frets, chordPresets[0]);
}

TEST_F(ChordParametersTest, SlotPartsOnlyStoreBeforePreparationAndWhileLoading)
{
    params().firstPreparation = 0;
    params().setParameter(rootOfSlot, 2.0f);
    EXPECT_EQ(chord().root, "C");
    params().firstPreparation = 1;
    params().loading = true;
    params().setParameter(rootOfSlot, 3.0f);
    params().loading = false;
    EXPECT_EQ(chord().root, "C");
    // The parameter has the new value although the chord still says "C": loading stores and leaves
    // the chord alone.
    EXPECT_EQ(params().getParameter(rootOfSlot), 3.0f);
}

TEST_F(ChordParametersTest, TheStrummerPlaysTheSelectedSlotOrTheDetectedChord)
{
    EXPECT_EQ(strummed(), &params().playedChords[0]);
    params().setParameter(chordIndex, 14.0f);
    EXPECT_EQ(strummed(), &params().playedChords[14]);
    EXPECT_EQ(params().getParameter(chordPage), 1.0f) << "the strum page shows the selected slot";

    params().setParameter(id::chordMode, 1.0f);
    EXPECT_EQ(strummed(), &params().playedDetectedChord());
    // The slot is changed while detection is on. The strummer and the page must not move now, but
    // the return to mode 0 below has to pick up slot 3.
    params().setParameter(chordIndex, 3.0f);
    EXPECT_EQ(strummed(), &params().playedDetectedChord()) << "detect mode only stores the slot";
    EXPECT_EQ(params().getParameter(chordPage), 1.0f);

    params().setParameter(id::chordMode, 0.0f);
    EXPECT_EQ(strummed(), &params().playedChords[3]);
}

TEST_F(ChordParametersTest, TheStrummerFollowsTheChordModeBeforePreparation)
{
    // A host may restore a state before it prepares the plug-in.
    params().firstPreparation = 0;
    params().setParameter(id::chordMode, 1.0f);
    EXPECT_EQ(strummed(), &params().playedDetectedChord());
}

TEST_F(ChordParametersTest, HumanisationSettingsReachTheStrummer)
{
    params().setParameter(id::strumTimingHuman, 40.0f);
    params().setParameter(id::strumVelocityHuman, 12.0f);
    EXPECT_EQ(rig.control.strummer.timingRandom, 40);
    EXPECT_EQ(rig.control.strummer.velocityRandom, 12);
}
} // namespace
