/*
 * Feeds raw keys and MIDI messages through the rig and checks how they become mode changes,
 * parameter writes and placed notes. Results are read from the returned message, from the state of
 * the control module and the parameter list, and from rig.api.fromAudio, the log of parameter
 * values sent from the audio side. That log grows until it is cleared, so several tests clear it
 * between steps to tie a write to one key. Velocity 0 is a key release. The derived fixtures start
 * with chord detection on, or form a legato chord first.
 */
#include "GuitarRig.h"
#include "params/QOMParamIds.h"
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
        // Goes straight to the control module, so no string is chosen from a pitch: string and
        // fret are already given. A failed ASSERT_TRUE leaves only this helper, and the calling
        // test would run on without its note.
        NXCtrlExt note;
        note.string = string;
        note.fret = fret;
        note.velocity = 100;
        ASSERT_TRUE(control().standardNoteOn(note));
    }

    // Searches the whole log for the exact pair, so a write made at any time since the last clear
    // counts, and the float is compared without tolerance.
    bool setFromAudio(int parameter, float value) const
    {
        const std::pair<int, float> wanted { parameter, value };
        const auto& set = rig.api.fromAudio;
        return std::find(set.begin(), set.end(), wanted) != set.end();
    }

    zorvtest::GuitarRig rig;
};

// Key 26 alone selects 94 and key 24 alone 92; pressing 26 while 24 is down gives the combined 95.
// The early release of 26 matters, since otherwise 24 would already meet a held key.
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
        // Starting from 92 each time keeps a key that does nothing from passing on the mode of the
        // key before it.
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

// The slide key acts on sounding notes and leaves the articulation at 92. String 2 at fret 4 is 50
// + 4 = 54; the slide-out uses note 53 with transpose 1, so the sum is still 54 and the release of
// key 54 can find it. The velocity is the slide key's 90, not the held note's 100.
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

// Velocity sets the value: key 104 at 64 still gives 1, key 105 at 63 gives 0. Key 99 differs, as
// a soft press sends 0.5 instead of 0. Each key is used up as a switch, hence NoAction.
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

// A named string and the capo key exclude each other: key 33 names string 2 and drops the pending
// capo mode, key 37 does the reverse. A manualString of -1 means that no string is named.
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

// The list of struck notes must outlive the release of key 98, because the next press reads it. It
// is also replaced rather than extended: after key 100 it holds one note, not two.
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
    EXPECT_TRUE(setFromAudio(id::patternIndex, 3.0f));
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
    EXPECT_TRUE(setFromAudio(id::strumTime, 0.0f)) << "the hardest key strums fastest";
    playKey(86, 100);
    EXPECT_TRUE(setFromAudio(id::chordMode, 1.0f));
}

// The same keys have two meanings. In select mode key 40 picks slot 4; in detect mode held keys
// are kept sorted, so 48, 40, 44, 40 become 40, 40, 44, 48. The duplicate stays, and one release
// removes one copy.
TEST_F(MidiDispatchTest, ChordKeysSelectASlotOrAreKeptInOrderForDetection)
{
    params().setParameter(id::strumToggle, 1.0f);
    playKey(40);
    EXPECT_TRUE(setFromAudio(id::chordIndex, 4.0f));
    params().setParameter(id::chordMode, 1.0f);
    for (int key : { 48, 40, 44, 40 })
        playKey(key);
    EXPECT_EQ(control().chordKeys, (std::vector<int> { 40, 40, 44, 48 }));
    playKey(40, 0);
    EXPECT_EQ(control().chordKeys, (std::vector<int> { 40, 44, 48 }));
    control().userChordLatch = true;
    for (int key : { 40, 44, 48 })
        playKey(key, 0);
    EXPECT_FALSE(control().userChordLatch) << "the last key let go ends a latched user chord";
}

// Key 74 goes down while 72 is still held. The strummer must stand in the clock list once, not
// once per key. The newer key owns the strum, so its release stops it although 72 was not let go.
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

// The number of notes to strum is endIndex minus firstIndex: five for C major, whose string 0 is
// unplayed. The upstroke starts from the top, so its notes[0] is on string 5.
TEST_F(MidiDispatchTest, StrumKeysStrumTheChordAndTheUpperKeysMuteIt)
{
    params().setParameter(id::strumToggle, 1.0f);
    auto& strummer = control().strummer;
    playKey(72, 100);
    EXPECT_FALSE(strummer.palmMute);
    EXPECT_EQ(strummer.endIndex - strummer.firstIndex, 5) << "a hard downstroke plays every string of C major";
    // A strum spreads its notes over time, so audio has to be rendered before heldNotes contains
    // the whole chord.
    rig.render(2000); // longer than the default strum time of 29 ms
    EXPECT_EQ(control().heldNotes.size(), 5u);
    EXPECT_TRUE(std::all_of(control().heldNotes.begin(), control().heldNotes.end(),
                            [](const NXCtrlExt& note) { return note.strummed; }));

    playKey(83, 50); // the muted upstroke, soft: thinned to the three highest strings
    EXPECT_TRUE(strummer.palmMute);
    ASSERT_EQ(strummer.endIndex - strummer.firstIndex, 3);
    EXPECT_EQ(strummer.notes[0].string, 5);
}

// The strummer holds a pointer into the parameter list, so addresses are compared here, not chord
// contents. Changing chordMode is enough to redirect it, without another key press.
TEST_F(MidiDispatchTest, ASelectModeChordKeyMakesItsSlotTheStrummedChord)
{
    params().setParameter(id::strumToggle, 1.0f);
    playKey(40, 40);
    EXPECT_TRUE(setFromAudio(id::chordIndex, 4.0f));
    EXPECT_EQ(control().strummer.chord, &params().playedChords[4]);
    params().setParameter(id::chordMode, 1.0f);
    EXPECT_EQ(control().strummer.chord, &params().playedDetectedChord()) << "detect mode strums the detected chord";
}

class DetectModeTest : public MidiDispatchTest
{
protected:
    DetectModeTest()
    {
        params().setParameter(id::strumToggle, 1.0f);
        params().setParameter(id::chordMode, 1.0f);
        params().firstPreparation = 1; // reported chords also pass through the chord parameters
    }

    // This is a reference to the live chord; comparing with an earlier state needs a copy taken
    // beforehand.
    NXChordV1& detected() { return params().playedDetectedChord(); }
};

// A, C and E form A minor, and with C as the lowest key it is voicing 1. The root 9 counts
// semitones from C. A reported bass of 12 lies outside the pitch classes 0 to 11, which leaves it
// free to mean none.
TEST_F(DetectModeTest, HeldKeysWithABassRootNameTheChordAndItsInversion)
{
    for (int key : { 36, 45, 52 }) // C1 A1 E2: A minor over C
        playKey(key, 40);
    EXPECT_EQ(detected().root, "A");
    EXPECT_EQ(detected().type, "min");
    EXPECT_EQ(detected().voicing, 1);
    EXPECT_EQ(detected().frets, chordPresets[static_cast<size_t>(chordPresetIndex(1, 9, 1))]);
    EXPECT_TRUE(setFromAudio(id::detectedChordPosition, 1.0f));
    EXPECT_TRUE(setFromAudio(id::detectedChordRoot, 9.0f));
    EXPECT_TRUE(setFromAudio(id::detectedChordType, 1.0f));
    EXPECT_TRUE(setFromAudio(id::detectedChordBass, 12.0f)) << "no slash note";
    EXPECT_EQ(control().strummer.chord, &detected());
}

TEST_F(DetectModeTest, KeysThatFormNoChordKeepTheDetectedOne)
{
    playKey(36, 40);
    playKey(37, 40); // C and C#: part of a C# major seventh
    const NXChordV1 before = detected();
    // C is the major seventh of C#, so two keys already name a chord. Checking this first proves
    // that detection has moved away from the starting major chord; otherwise the comparisons below
    // could pass without any detection.
    ASSERT_EQ(before.type, "M7");
    playKey(38, 40);
    EXPECT_EQ(detected().type, before.type);
    EXPECT_EQ(detected().root, before.root);
    EXPECT_EQ(detected().frets, before.frets);
}

// Frets run from string 0 to string 5, with -1 for a muted string. The slash parameter is the one
// that must receive the key's pitch class.
struct SingleKeyCase
{
    int key;
    NXChordFrets frets;
    int slashParameter;
};

class SingleKeyVoicing : public DetectModeTest, public ::testing::WithParamInterface<SingleKeyCase>
{
};

// A lone key changes the voicing but not the chord type. Key 43 brings in string 0 at fret 3 (40 +
// 3), and key 55 puts string 5 at fret 3 (64 + 3 = 67, an octave above the key). The value sent is
// key % 12: 10 for key 46, 7 for keys 43 and 55.
TEST_P(SingleKeyVoicing, MovesOneStringToTheKeyNearTheChordsLowestFret)
{
    const auto& c = GetParam();
    playKey(c.key, 40); // the detected chord is C major, lowest fretted string at fret 0
    EXPECT_EQ(detected().frets, c.frets);
    EXPECT_EQ(detected().type, "Maj");
    EXPECT_TRUE(setFromAudio(c.slashParameter, static_cast<float>(c.key % 12)));
}

// A#: no A# within notes 40-44 mutes string 0, string 1 reaches it at fret 1. G in the bass on
// string 0; G in the treble (G2) on string 5, at the G of 67.
INSTANTIATE_TEST_SUITE_P(Keys, SingleKeyVoicing,
                         ::testing::Values(SingleKeyCase { 46, { -1, 1, 2, 0, 1, 0 }, 401 },
                                           SingleKeyCase { 43, { 3, 3, 2, 0, 1, 0 }, 401 },
                                           SingleKeyCase { 55, { -1, 3, 2, 0, 1, 3 }, 402 }));

TEST_F(DetectModeTest, InSlideModeOneBassKeyIsReadAsAChordAndATrebleKeyChangesNothing)
{
    params().articulation = 97;
    const NXChordV1 before = detected();
    playKey(55, 40);
    EXPECT_EQ(detected().frets, before.frets);
    EXPECT_FALSE(setFromAudio(id::detectedChordTreble, 7.0f));
    // Key 55 is released first so that 43 is alone among the held keys and is judged as a single
    // key.
    playKey(55, 0);
    playKey(43, 40); // one key names no chord: the chord stays and is reported
    EXPECT_EQ(detected().frets, before.frets);
    EXPECT_TRUE(setFromAudio(id::detectedChordType, 0.0f));
}

// These keys name strings, not pitches: key 64 plays string 1 at fret 3, which is 45 + 3 = 48.
// Their releases must therefore be matched by the key that started the note, not by its pitch.
TEST_F(MidiDispatchTest, ArpeggioKeysPlayOneStringOfTheChord)
{
    params().setParameter(id::strumToggle, 1.0f); // C major, open: string 0 unplayed
    playKey(64, 90);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    EXPECT_EQ(control().heldNotes[0].playedString, 1);
    EXPECT_EQ(control().heldNotes[0].playedFret, 3);
    playKey(62, 90); // the arpeggio shape fills the string the chord leaves out
    ASSERT_EQ(control().heldNotes.size(), 2u);
    EXPECT_EQ(control().heldNotes[1].playedString, 0);
    EXPECT_EQ(control().heldNotes[1].playedFret, 3);
    rig.releaseKey(64, 50);
    rig.releaseKey(62, 50);
    EXPECT_TRUE(control().heldNotes.empty());
}

TEST_F(MidiDispatchTest, ArpeggioKeysOfAHandDrawnChordSkipItsUnplayedStrings)
{
    params().setParameter(id::strumToggle, 1.0f);
    params().setParameter(id::chordMode, 1.0f);
    auto& chord = params().playedDetectedChord();
    chord.type = "User";
    chord.voicing = NXChordV1::userVoicing;
    // Only string 1 is drawn. For a user chord the gaps stay silent, so key 62, which asks for
    // string 0, adds no held note, unlike in the test above.
    chord.frets = { -1, 5, -1, -1, -1, -1 };
    playKey(62, 90);
    playKey(64, 90);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    EXPECT_EQ(control().heldNotes[0].playedFret, 5);
}

// In controllerMap slot 2 is channel pressure, slot 3 is pitch bend, and controller n sits at 4 +
// n, so controller 7 is slot 11. Controllers 6 and 98 to 101 stay silent even when mapped, since
// MIDI uses them for data entry and parameter numbers. A full 127 becomes 1.0.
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

// While learnSlot holds a parameter number, the next controller is bound to it and its value is
// dropped. Controller 20 lands in slot 4 + 20 = 24, and learning ends at -1, so the second message
// already drives parameter 40.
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
    // From here on the log must stay empty. Setting strumToggle directly on the parameter list
    // does not write to it, so one check at the end covers both keys.
    rig.api.fromAudio.clear();
    playKey(30, 127); // a key switch is not a played note
    params().setParameter(id::strumToggle, 1.0f);
    playKey(80, 127); // a key strum mode leaves silent
    EXPECT_TRUE(rig.api.fromAudio.empty());
}
} // namespace

// --- Played notes: the capo key, the capo shift, MIDI-guitar channels and the legato chord. ---

TEST_F(MidiDispatchTest, TheCapoKeySetsTheHandWithTheNextNoteInItsRange)
{
    playKey(37);
    auto msg = playKey(51);
    EXPECT_EQ(msg.type, NXCtrlMsg::NoAction);
    EXPECT_TRUE(params().capoKeyMode) << "a note above the range leaves the capo key pending";
    msg = playKey(45, 90);
    EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
    EXPECT_EQ(msg.ext.group, 52);
    EXPECT_EQ(msg.ext.note, 0);
    EXPECT_EQ(params().position, 5);
    EXPECT_FALSE(params().capoKeyMode);
    EXPECT_TRUE(control().heldNotes.empty()) << "the note itself is not placed";
    playKey(45, 0);
    EXPECT_EQ(control().capoKeyNote, -1);
}

// The capo adds its fret to the key, so 60 sounds as 62. The note-off also arrives as 60 and needs
// the same shift, or the note would stay held.
TEST_F(MidiDispatchTest, TheCapoShiftsPlayedNotesAndTheirReleases)
{
    params().setParameter(id::capo, 2.0f);
    const auto msg = playKey(60);
    EXPECT_EQ(msg.type, NXCtrlMsg::NoteOn);
    EXPECT_EQ(msg.ext.note + msg.ext.transpose, 62);
    playKey(60, 0);
    EXPECT_TRUE(control().heldNotes.empty());
}

TEST_F(MidiDispatchTest, AMidiGuitarChannelChoosesItsString)
{
    params().midiGuitarModeOn = true;
    rig.sendKey(0x90 | params().stringChannels[2], 57, 100);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    EXPECT_EQ(control().heldNotes[0].playedString, 2);
    EXPECT_EQ(control().heldNotes[0].playedFret, 7);
}

// The slide-out is note 53 with transpose 1, so it is released as 54. The fret sound takes the
// lower of the velocities 90 and 30, and the empty clock list shows that no delay was queued for
// it.
TEST_F(MidiDispatchTest, ReleasingTheLastSlideOutPlaysItsFretSoundAtOnce)
{
    hold(2, 4);
    playKey(27, 90);
    ASSERT_EQ(control().heldNotes.size(), 1u);
    rig.instrument.midiOutBuffer.clear();
    rig.releaseKey(54, 30);
    EXPECT_TRUE(control().heldNotes.empty());
    const auto echoed = rig.echoes();
    ASSERT_EQ(echoed.size(), 2u);
    EXPECT_EQ(echoed[0][0] & 0xF0, 0x80) << "the slide-out is let go";
    EXPECT_EQ(echoed[1][0] & 0xF0, 0x90) << "and its fret sound follows without waiting";
    EXPECT_EQ(echoed[1][2], 30) << "at the softer of the note and its release";
    EXPECT_EQ(rig.instrument.clocks.size(), 0u);
}

class LegatoChordTest : public MidiDispatchTest
{
protected:
    /** Selects LS or HP with a soft key, then forms the chord and closes its window. */
    void formChord(int articulationKey, std::initializer_list<int> keys)
    {
        playKey(articulationKey, 40);
        for (int key : keys)
            playKey(key);
        // Closes the window by hand instead of rendering time. While it is open, another key would
        // join the chord; afterwards it moves the chord.
        control().legatoKeyActive = false;
    }
};

// The step is measured from the top note, 50 - 48 = 2, and applied to both strings. The old places
// are copied first because the step overwrites them. Both notes take inputNote 50, which ties them
// to the one key that moved them.
TEST_F(LegatoChordTest, ASmallLegatoSlideStepsEveryChordNoteOnItsString)
{
    formChord(28, { 43, 48 });
    ASSERT_EQ(control().legatoKeyNotes.size(), 2u);
    std::vector<std::pair<int, int>> before;
    for (const auto& q : control().legatoKeyNotes)
        before.emplace_back(q.playedString, q.playedFret);
    playKey(50);
    ASSERT_EQ(control().legatoKeyNotes.size(), 2u);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const auto& r = control().legatoKeyNotes[i];
        EXPECT_EQ(r.playedString, before[i].first);
        EXPECT_EQ(r.playedFret, before[i].second + 2);
        EXPECT_EQ(r.group, 82 - r.playedString);
        EXPECT_EQ(r.inputNote, 50);
    }
    EXPECT_EQ(control().legatoMaxNote, 50);
}

// The step from 47 to 54 is taken at once in key 29's mode but handed to the slider in key 28's.
// The slider starts one semitone on, at 48, and the chord stays at 47 until audio is rendered.
TEST_F(LegatoChordTest, HammerOnsStepAtOnceAndLongSlidesRunTheSlider)
{
    formChord(29, { 43, 47 });
    playKey(54);
    for (const auto& r : control().legatoKeyNotes)
        EXPECT_EQ(r.group, 12 - r.playedString);
    EXPECT_EQ(control().legatoMaxNote, 54);

    rig.instrument.reset();
    formChord(28, { 43, 47 });
    playKey(54);
    EXPECT_EQ(control().legatoMaxNote, 47) << "the chord has not jumped";
    EXPECT_EQ(control().noteSlider.target, 54);
    EXPECT_EQ(control().noteSlider.current, 48);
    rig.render(48000);
    EXPECT_EQ(control().legatoMaxNote, 54) << "the slider stepped the chord to the note";
}

// Key 40 is the open string 0, and its presence blocks the slide to 54. Later, 45 falls between 43
// and 48 and is dropped, yet it still uses up the named string.
TEST_F(LegatoChordTest, AChordOnAnOpenStringIsNotSlidAndANoteInsideTheChordIsDropped)
{
    formChord(28, { 40, 47 });
    playKey(54);
    EXPECT_EQ(control().legatoMaxNote, 47);

    rig.instrument.reset();
    formChord(29, { 43, 48 });
    params().manualString = 3;
    const auto msg = playKey(45);
    EXPECT_EQ(msg.type, NXCtrlMsg::NoAction);
    EXPECT_EQ(params().manualString, -1);
}

// The legato window is left open here, and the articulation stays 97 while the notes go.
// processCtrlMsg edits the message in place: ReleaseAll passes through unchanged, but a note-off
// for a place where nothing sounds becomes NoAction.
TEST_F(LegatoChordTest, ReleaseAllEmptiesTheChordButKeepsAFreshLegatoMode)
{
    playKey(28, 40);
    playKey(43);
    ASSERT_EQ(control().legatoKeyNotes.size(), 1u);
    NXCtrlMsg all;
    all.type = NXCtrlMsg::ReleaseAll;
    control().processCtrlMsg(all);
    EXPECT_EQ(all.type, NXCtrlMsg::ReleaseAll) << "the voices release everything next";
    EXPECT_TRUE(control().legatoKeyNotes.empty());
    EXPECT_TRUE(control().heldNotes.empty());
    EXPECT_EQ(control().legatoMaxNote, -1);
    EXPECT_EQ(params().articulation, 97);

    NXCtrlMsg unmatched;
    unmatched.type = NXCtrlMsg::NoteOff;
    unmatched.ext.string = 2;
    unmatched.ext.fret = 5;
    control().processCtrlMsg(unmatched);
    EXPECT_EQ(unmatched.type, NXCtrlMsg::NoAction);
}
