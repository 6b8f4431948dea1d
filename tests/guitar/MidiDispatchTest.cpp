#include "GuitarRig.h"
#include "guitar/QOMParamIds.h"
#include <gtest/gtest.h>

namespace
{
namespace id = QOMParamId;

class MidiDispatchTest : public ::testing::Test
{
protected:
    QOMLocalCtrlModule& control() { return rig.control; }
    QOMParameterList& params() { return rig.params; }
    NXCtrlMsg playKey(int key, int velocity = 100) { return rig.playKey(key, velocity); }

    /** Places a note on a string and fret as the fretboard names it. */
    void hold(int string, int fret)
    {
        NXCtrlExt note;
        note.string = string;
        note.fret = fret;
        note.velocity = 100;
        ASSERT_TRUE(control().standardNoteOn(note));
    }

    bool setFromAudio(int parameter, float value) const
    {
        const std::pair<int, float> wanted { parameter, value };
        const auto& set = rig.api.fromAudio;
        return std::find(set.begin(), set.end(), wanted) != set.end();
    }

    zorvtest::GuitarRig rig;
};

TEST_F(MidiDispatchTest, SustainAndPalmMuteKeysHeldTogetherPlayHalfMuted)
{
    playKey(26);
    EXPECT_EQ(params().articulation, 94);
    playKey(26, 0);
    playKey(24);
    EXPECT_EQ(params().articulation, 92);
    playKey(26);
    EXPECT_EQ(params().articulation, 95);
    playKey(24, 0);
    playKey(26, 0);
    EXPECT_EQ(params().articulation, 95) << "releasing the keys keeps the articulation";
    EXPECT_EQ(control().heldSusPmKey, -1);
}

TEST_F(MidiDispatchTest, ArticulationKeysSelectTheirModes)
{
    const std::pair<int, int> keys[] = { { 25, 93 }, { 28, 97 }, { 29, 98 }, { 30, 99 } };
    for (const auto& [key, articulation] : keys)
    {
        SCOPED_TRACE(key);
        params().articulation = 92;
        playKey(key, 100);
        EXPECT_EQ(params().articulation, articulation);
    }
    EXPECT_TRUE(control().legatoMovesPosition) << "a hard legato key lets legato move the hand";
    playKey(29, 63);
    EXPECT_FALSE(control().legatoMovesPosition);
}

TEST_F(MidiDispatchTest, SlideKeyWithLowFretsSelectsSlideInAndMovesTheHandToFretTwo)
{
    hold(1, 2);
    playKey(27);
    EXPECT_EQ(params().articulation, 96);
    EXPECT_EQ(params().position, 2);
}

TEST_F(MidiDispatchTest, SlideKeyWithAHighFretPlaysItsSlideOut)
{
    hold(2, 4); // note 54: one fret down
    hold(0, 1); // too low to slide out: released and forgotten
    playKey(27, 90);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    const auto& slid = control().heldNotes[0];
    EXPECT_EQ(slid.fret, 3);
    EXPECT_EQ(slid.transpose, 1);
    EXPECT_EQ(slid.note, 53);
    EXPECT_EQ(slid.velocity, 90);
    EXPECT_EQ(slid.group, 69);
    EXPECT_EQ(params().articulation, 92);
    for (const auto& onString : control().stringNotes)
        EXPECT_TRUE(onString.empty());
}

TEST_F(MidiDispatchTest, ToggleKeysSetTheirParametersByVelocity)
{
    struct Case
    {
        int key, velocity, parameter;
        float value;
    };
    const Case cases[] = {
        { 97, 100, id::strumToggle, 1.0f },
        { 97, 20, id::strumToggle, 0.0f },
        { 99, 100, id::autoLegato, 1.0f },
        { 99, 20, id::autoLegato, 0.5f },
        { 104, 64, id::openStringFirst, 1.0f },
        { 105, 63, id::tabPlay, 0.0f },
        { 106, 127, 408, 1.0f },
        { 107, 100, id::capoLogic, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " velocity " << c.velocity);
        rig.api.fromAudio.clear();
        const auto msg = playKey(c.key, c.velocity);
        EXPECT_EQ(msg.type, NXCtrlMsg::NoAction);
        EXPECT_TRUE(setFromAudio(c.parameter, c.value));
    }
}

TEST_F(MidiDispatchTest, StringAndCapoKeysChooseHowTheNextNoteIsPlaced)
{
    params().capoKeyMode = true;
    playKey(33);
    EXPECT_EQ(params().manualString, 2);
    EXPECT_FALSE(params().capoKeyMode);
    playKey(37);
    EXPECT_EQ(params().manualString, -1);
    EXPECT_TRUE(params().capoKeyMode);
    params().articulation = 93;
    playKey(34);
    EXPECT_EQ(params().manualString, -1) << "a harmonic picks its own string";
}

TEST_F(MidiDispatchTest, RepeatKeysStrikeTheSoundingNotesAgainAndKeepThem)
{
    hold(2, 5);
    rig.instrument.midiOutBuffer.clear();
    playKey(98, 70);
    ASSERT_EQ(control().releaseOnNextNote.size(), 1u);
    playKey(98, 0);
    EXPECT_EQ(control().releaseOnNextNote.size(), 1u) << "the next press strikes the same notes";
    playKey(100, 70);
    EXPECT_EQ(control().releaseOnNextNote.size(), 1u);
}

TEST_F(MidiDispatchTest, StrumModePatternKeyRunsTheSequencerWhileHeld)
{
    params().setParameter(id::strumToggle, 1.0f);
    playKey(66);
    EXPECT_TRUE(setFromAudio(405, 3.0f));
    EXPECT_TRUE(setFromAudio(id::sequencerPlay, 1.0f));
    rig.api.fromAudio.clear();
    playKey(66, 0);
    EXPECT_TRUE(setFromAudio(id::sequencerPlay, 0.0f));
    EXPECT_EQ(control().patternKey, 66) << "the key is remembered after its release";
}

TEST_F(MidiDispatchTest, StrumModeTimeAndChordModeKeys)
{
    params().setParameter(id::strumToggle, 1.0f);
    playKey(85, 127);
    EXPECT_TRUE(setFromAudio(20, 0.0f)) << "the hardest key strums fastest";
    playKey(86, 100);
    EXPECT_TRUE(setFromAudio(id::chordMode, 1.0f));
}

TEST_F(MidiDispatchTest, AStrumKeyPressedAgainRestartsTheOneStrummer)
{
    params().setParameter(id::strumToggle, 1.0f);
    playKey(72);
    playKey(74);
    const auto& clocks = rig.instrument.clocks;
    EXPECT_EQ(std::count(clocks.begin(), clocks.end(), &control().strummer), 1);
    EXPECT_EQ(control().strumActionKey, 74);
    playKey(74, 0);
    EXPECT_EQ(std::count(clocks.begin(), clocks.end(), &control().strummer), 0);
}

TEST_F(MidiDispatchTest, ControllersDriveTheirMappedParametersExceptTheReservedOnes)
{
    auto& map = params().controllerMap;
    for (int controller : { 6, 7, 98, 99, 100, 101 })
        map[static_cast<size_t>(4 + controller)] = 50;
    for (int controller : { 6, 98, 99, 100, 101 })
        rig.sendKey(0xB0, controller, 127);
    EXPECT_TRUE(rig.api.fromAudio.empty());
    rig.sendKey(0xB0, 7, 127);
    EXPECT_TRUE(setFromAudio(50, 1.0f));

    map[2] = 51;
    rig.sendKey(0xD0, 127, 0);
    EXPECT_TRUE(setFromAudio(51, 1.0f));
    map[3] = 52;
    rig.sendKey(0xE0, 127, 127);
    EXPECT_TRUE(setFromAudio(52, 1.0f)) << "pitch bend at its top";
}

TEST_F(MidiDispatchTest, ArmedLearningOnlyStoresTheMapping)
{
    params().learnSlot = 40;
    rig.sendKey(0xB0, 20, 127);
    EXPECT_TRUE(rig.api.fromAudio.empty());
    EXPECT_EQ(params().learnSlot, -1);
    EXPECT_EQ(params().controllerMap[24], 40);
    rig.sendKey(0xB0, 20, 0);
    EXPECT_TRUE(setFromAudio(40, 0.0f));
}

TEST_F(MidiDispatchTest, PlayedNoteVelocitiesAreControllersOnlyOutsideStrumMode)
{
    params().controllerMap[0] = 60;
    params().controllerMap[1] = 61;
    playKey(91, 127);
    EXPECT_TRUE(setFromAudio(60, 1.0f));
    rig.releaseKey(50, 0);
    EXPECT_TRUE(setFromAudio(61, 0.0f));
    rig.api.fromAudio.clear();
    playKey(30, 127); // a key switch is not a played note
    params().setParameter(id::strumToggle, 1.0f);
    playKey(50, 127);
    EXPECT_TRUE(rig.api.fromAudio.empty());
}
} // namespace
