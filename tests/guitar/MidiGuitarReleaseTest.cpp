// Note-offs from a MIDI guitar, which sends every string on a channel of its own: a note-off ends
// the notes of its own string, and the legato chord's notes that its key moved.

#include "GuitarRig.h"
#include <gtest/gtest.h>

namespace
{
class MidiGuitarReleaseTest : public ::testing::Test
{
protected:
    void SetUp() override { params().midiGuitarModeOn = true; }

    QOMLocalCtrlModule& control() { return rig.control; }
    QOMParameterList& params() { return rig.params; }
    int channelOf(int string) const { return rig.params.stringChannels[static_cast<size_t>(string)]; }

    void play(int channel, int key) { rig.sendKey(0x90 | channel, key, 100); }
    void release(int channel, int key) { rig.sendKey(0x80 | channel, key, 64); }

    bool running(NXClock& clock) const
    {
        const auto& clocks = rig.instrument.clocks;
        return std::find(clocks.begin(), clocks.end(), &clock) != clocks.end();
    }

    std::vector<int> heldStrings()
    {
        std::vector<int> strings;
        for (const auto& held : control().heldNotes)
            strings.push_back(held.playedString);
        return strings;
    }

    zorvtest::GuitarRig rig;
};

TEST_F(MidiGuitarReleaseTest, ANoteOffEndsOnlyItsOwnStringOfAUnison)
{
    // E4 on string 3 at fret 9 and on string 4 at fret 5.
    play(channelOf(3), 64);
    play(channelOf(4), 64);
    ASSERT_EQ(heldStrings(), (std::vector<int> { 3, 4 }));

    release(channelOf(4), 64);
    EXPECT_EQ(heldStrings(), (std::vector<int> { 3 }));
    EXPECT_EQ(control().stringNotes[3].size(), 1u) << "string 3 still sounds its note";
    EXPECT_TRUE(control().stringNotes[4].empty());
    EXPECT_TRUE(running(control().stringDelays[4])) << "the released string gets its release sound";
    EXPECT_FALSE(running(control().stringDelays[3])) << "the ringing one does not";

    release(channelOf(3), 64);
    EXPECT_TRUE(control().heldNotes.empty());
    EXPECT_TRUE(control().stringNotes[3].empty());
    EXPECT_TRUE(running(control().stringDelays[3]));
}

TEST_F(MidiGuitarReleaseTest, AChannelOfNoStringReleasesByPitch)
{
    // A keyboard beside the guitar: its notes are placed by the hand position.
    const int keyboard = 9;
    ASSERT_EQ(std::count(params().stringChannels.begin(), params().stringChannels.end(), keyboard), 0);
    play(keyboard, 64);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    release(keyboard, 64);
    EXPECT_TRUE(control().heldNotes.empty());

    params().midiGuitarModeOn = false;
    play(channelOf(1), 64);
    release(channelOf(4), 64);
    EXPECT_TRUE(control().heldNotes.empty()) << "without the MIDI guitar every channel releases by pitch";
}

TEST_F(MidiGuitarReleaseTest, TheKeyThatMovedTheLegatoChordEndsItOnEveryString)
{
    rig.playKey(29, 40); // hammer-on and pull-off
    play(channelOf(0), 43);
    play(channelOf(1), 47);
    control().legatoKeyActive = false; // the chord's window has closed
    play(channelOf(1), 49);            // hammers the whole chord up two frets
    ASSERT_EQ(control().legatoMaxNote, 49);
    ASSERT_EQ(heldStrings(), (std::vector<int> { 0, 1 }));

    // Both hammered notes end with the key that moved them, and each string pulls off to the note
    // it had before.
    release(channelOf(1), 49);
    ASSERT_EQ(heldStrings(), (std::vector<int> { 0, 1 }));
    for (const auto& back : control().heldNotes)
    {
        EXPECT_EQ(back.note + back.transpose, back.playedString == 0 ? 43 : 47);
        EXPECT_EQ(back.group, 36 - back.playedString);
    }
}
} // namespace
