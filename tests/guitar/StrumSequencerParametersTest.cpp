// The strummer and sequencer parameters through the parameter list: grid, tempo, pattern choice,
// transport and the chord notes the sequencer exports, and the chord bank's transposition.
#include "GuitarRig.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
namespace id = QOMParamId;

// Each test gets its own rig, because gtest builds a new fixture object per test, so clocks,
// patterns and parameter values set by one test cannot reach the next.
class StrumSequencerParametersTest : public ::testing::Test
{
protected:
    StrumSequencerParametersTest()
    {
        params().initParams();
        // Marks the plug-in as prepared. With 0 here a play request is refused, so the tests that
        // expect a running sequencer depend on this line.
        params().firstPreparation = 1;
    }

    QOMParameterList& params() { return rig.params; }
    NXSequencer& sequencer() { return rig.control.sequencer; }
    // Looks for the object's own address in the instrument's clock list. This is separate from the
    // play parameter, which is why the tests check both: the flag could say one thing and the list
    // another.
    bool running(NXClock& clock)
    {
        const auto& clocks = rig.instrument.clocks;
        return std::find(clocks.begin(), clocks.end(), &clock) != clocks.end();
    }

    zorvtest::GuitarRig rig;
};

TEST_F(StrumSequencerParametersTest, TheGlobalGridAppliesWhileSyncIsOn)
{
    params().setParameter(id::sequencerTimeSig, 4.0f); // 4/4Tri
    // Ticks and multiplier describe the same step: 160 / (1/6) and 240 / 0.25 both come to 960
    // ticks per unit.
    EXPECT_EQ(sequencer().ticksPerStep, 160);
    EXPECT_DOUBLE_EQ(sequencer().multiplier, 1.0 / 6.0);
    EXPECT_EQ(sequencer().stepCount, 12);
    params().setParameter(id::sequencerTimeSig, 2.0f);
    EXPECT_EQ(sequencer().ticksPerStep, 240);
    EXPECT_DOUBLE_EQ(sequencer().multiplier, 0.25);
    EXPECT_EQ(sequencer().stepCount, 16);

    params().setParameter(id::sequencerSync, 0.0f);
    params().setParameter(id::sequencerQuantize, 0.0f);
    params().setParameter(id::sequencerTimeSig, 1.0f);
    EXPECT_EQ(sequencer().ticksPerStep, 240) << "with sync off they are stored and wait";
    EXPECT_EQ(sequencer().stepCount, 16);
    // Switching sync on applies both waiting values at once: the step drops from 240 to 60 ticks
    // and the count from 16 to 12.
    params().setParameter(id::sequencerSync, 1.0f);
    EXPECT_EQ(sequencer().ticksPerStep, 60);
    EXPECT_EQ(sequencer().stepCount, 12);
}

TEST_F(StrumSequencerParametersTest, WithoutSyncThePatternSetsGridAndTempo)
{
    // A reference to the live entry, so the edits below are in place when patternIndex selects it.
    // Sync goes off first, otherwise the global grid would decide the step.
    auto& pattern = params().patterns[3];
    pattern.bpm = 90;
    pattern.timeSignature = 5;
    pattern.quantize = 1;
    params().timing.tempo = 120.0;
    params().setParameter(id::sequencerSync, 0.0f);
    params().setParameter(id::patternIndex, 3.0f);
    EXPECT_EQ(sequencer().pattern, &pattern);
    EXPECT_EQ(sequencer().ticksPerStep, 80);
    EXPECT_EQ(sequencer().stepCount, 9);
    params().setParameter(id::tempoMode, 0.0f);
    // The interval is the host tempo over the pattern's: 120 / 90 = 1.333. Mode 1 halves that to
    // 0.667.
    EXPECT_NEAR(sequencer().interval, 120.0 / 90.0, 1e-12);
    params().setParameter(id::tempoMode, 1.0f);
    EXPECT_NEAR(sequencer().interval, 120.0 / 90.0 / 2.0, 1e-12);

    pattern.bpm = 0; // a hand-made file: the host's tempo
    params().setParameter(id::tempoMode, 2.0f);
    // A bpm of 0 cannot serve as a divisor. With the host's tempo in its place the ratio is 120 /
    // 120 = 1, and mode 2 doubles it to 2.
    EXPECT_DOUBLE_EQ(sequencer().interval, 2.0);
}

TEST_F(StrumSequencerParametersTest, SwingIsWholeTicks)
{
    params().setParameter(id::sequencerSwing, 37.8f);
    // The fraction is cut off, not rounded: rounding 37.8 would give 38.
    EXPECT_EQ(sequencer().timingRandom, 37);
}

TEST_F(StrumSequencerParametersTest, MuteDepthReadsBackInMilliseconds)
{
    params().setParameter(id::strumMuteDepth, 500.0f);
    EXPECT_FLOAT_EQ(params().getParameter(id::strumMuteDepth), 500.0f);
}

TEST_F(StrumSequencerParametersTest, PlayBeforeThePluginIsPreparedLeavesTheSequencerStopped)
{
    params().firstPreparation = 0;
    params().setParameter(id::sequencerPlay, 1.0f);
    EXPECT_FALSE(running(sequencer()));
    // The refused request must also leave the flag off, or the parameter would report a sequencer
    // that is not in the clock list.
    EXPECT_FALSE(params().isOn(id::sequencerPlay));
}

TEST_F(StrumSequencerParametersTest, PlayStartsAtTheHostPositionAndSwitchesTheOtherPlayersOff)
{
    // Set before play, because play takes its start from the host position at that moment.
    params().hostPosition = 6.5;
    // The tab player is switched on first so that its flag has something to lose when the
    // sequencer starts.
    params().setParameter(id::tabPlay, 1.0f);
    params().setParameter(id::sequencerPlay, 1.0f);
    EXPECT_TRUE(running(sequencer()));
    EXPECT_TRUE(params().isOn(id::sequencerPlay));
    EXPECT_TRUE(params().isOn(id::strumToggle)) << "the pattern plays strum keys";
    EXPECT_FALSE(params().isOn(id::tabPlay));
    EXPECT_FALSE(params().isOn(id::riffPlay));
    EXPECT_DOUBLE_EQ(sequencer().start, 6.5);
    EXPECT_DOUBLE_EQ(sequencer().eventIndex, 0.0);

    // Again while playing: a restart from the host position, and the strummer stops.
    rig.instrument.addClock(&rig.control.strummer, 100.0, 1.0, &params().timing.ppqPerSample, 0.0, true, false, true);
    // A position different from the first one tells a restart, 9.0, from a sequencer that simply
    // kept running from 6.5.
    params().hostPosition = 9.0;
    params().setParameter(id::sequencerPlay, 1.0f);
    EXPECT_TRUE(running(sequencer()));
    EXPECT_FALSE(running(rig.control.strummer));
    EXPECT_DOUBLE_EQ(sequencer().start, 9.0);

    params().setParameter(id::sequencerPlay, 0.0f);
    EXPECT_FALSE(running(sequencer()));
    EXPECT_FALSE(params().isOn(id::sequencerPlay));
}

TEST_F(StrumSequencerParametersTest, ChoosingAPatternWhilePlayingRestartsWithIt)
{
    params().setParameter(id::sequencerPlay, 1.0f);
    // Moved after play, so that the restart caused by the pattern choice has a newer position to
    // pick up.
    params().hostPosition = 3.0;
    params().setParameter(id::patternIndex, 6.0f);
    EXPECT_EQ(sequencer().pattern, &params().patterns[6]);
    EXPECT_TRUE(running(sequencer()));
    EXPECT_DOUBLE_EQ(sequencer().start, 3.0);
}

TEST_F(StrumSequencerParametersTest, AGridChangeWhilePlayingRecountsFromZeroWithoutABurst)
{
    params().setParameter(id::sequencerPlay, 1.0f);
    sequencer().position = 37.6;                        // the host is far into the song
    params().setParameter(id::sequencerQuantize, 3.0f); // 1/8: half a quarter note per step
    EXPECT_TRUE(running(sequencer()));
    EXPECT_DOUBLE_EQ(sequencer().start, 0.0);
    // 37.6 / 0.5 = 75.2, so the next whole step is 76, due at 38.0. With the start back at 0, an
    // index of 0 would make steps 0 to 75 overdue and fire them together.
    EXPECT_DOUBLE_EQ(sequencer().eventIndex, 76.0) << "the next step is the next 1/8 after 37.6";
    EXPECT_GT(sequencer().duePosition(), 37.6);
}

TEST_F(StrumSequencerParametersTest, StrumToggleResetsUnlessTheTabOrTheRifferPlays)
{
    params().setParameter(id::sequencerPlay, 1.0f);
    // Set directly on the player, without going through its play parameter, so only the check on
    // this flag is exercised and the sequencer keeps running.
    rig.control.tabPlayer.on = true;
    params().setParameter(id::strumToggle, 0.0f);
    EXPECT_TRUE(running(sequencer())) << "the tab plays: the flag is only stored";
    EXPECT_FALSE(params().isOn(id::strumToggle));
    rig.control.tabPlayer.on = false;
    // With the tab player off again the same parameter takes the reset path, and it does so for
    // the value 1 as well: switching strumming on also stops the sequencer.
    params().setParameter(id::strumToggle, 1.0f);
    EXPECT_FALSE(running(sequencer())) << "control module and instrument reset";
    EXPECT_FALSE(params().isOn(id::sequencerPlay));
}

TEST_F(StrumSequencerParametersTest, PlayFromAnotherThreadTravelsToTheAudioThread)
{
    std::thread audio([] {});
    // The id has to be read before join, since a joined std::thread returns the empty id. The
    // thread does no work; it only supplies an id that differs from the test's own thread.
    params().audioThread = audio.get_id(); // a block runs on another thread
    audio.join();
    params().setParameter(id::sequencerPlay, 1.0f);
    // No audio block is processed in this test, so the request is not carried out and the flag
    // below stays off too.
    EXPECT_FALSE(running(sequencer())) << "the clock list is the audio thread's";
    EXPECT_FALSE(params().isOn(id::sequencerPlay));
}

TEST_F(StrumSequencerParametersTest, TheExportSelectsTheSlotOrTheDetectedChord)
{
    params().setParameter(id::chordIndex, 14.0f);
    // A slot's key is 36 plus its index: slot 14 gives 50, and slot 2 gives the 38 expected at the
    // end.
    EXPECT_EQ(sequencer().chordNotes, (std::vector<int> { 50 }));
    auto& detected = params().detectedChord();
    detected.root = "A";
    detected.type = "min";
    params().publishChord(id::detectedChordSlot); // a chord changed by hand is handed to the audio thread
    params().setParameter(id::chordMode, 1.0f);
    // A, C and E as MIDI notes, the minor triad on the detected root.
    EXPECT_EQ(sequencer().chordNotes, (std::vector<int> { 45, 48, 52 }));
    params().setParameter(id::chordIndex, 2.0f);
    EXPECT_EQ(sequencer().chordNotes, (std::vector<int> { 45, 48, 52 })) << "detect mode only stores the slot";
    params().setParameter(id::chordMode, 0.0f);
    // The slot chosen during detect mode takes effect now. A result of 50 would mean that the
    // choice of slot 2 had been lost.
    EXPECT_EQ(sequencer().chordNotes, (std::vector<int> { 38 }));
}

// Prepares a bank with one preset chord, slot 1, and one chord with frets drawn by hand, slot 5,
// because transposing treats them differently: the first looks its frets up again, the second
// shifts them.
class TransposeTest : public StrumSequencerParametersTest
{
protected:
    static constexpr int drawnSlot = 5;
    // Covers the edge cases in one chord: -1 is kept by every move, 0 runs out of room going down,
    // and 24 runs out of room going up.
    static constexpr NXChordFrets drawn { -1, 3, 24, 2, 1, 0 };

    TransposeTest()
    {
        params().setParameter(id::firstChordRoot + 1, 11.0f); // B
        params().setParameter(id::firstChordType + 1, 1.0f);  // min
        params().setParameter(id::firstChordType + drawnSlot, 30.0f);
        params().chords[drawnSlot].frets = drawn;
        params().chordBankSaved = true;
    }

    int root(int slot) { return static_cast<int>(params().getParameter(id::firstChordRoot + slot)); }
};

TEST_F(TransposeTest, UpMovesEveryRootAndTheDrawnFrets)
{
    params().setParameter(id::bankTranspose, 2.0f);
    EXPECT_EQ(root(0), 2);
    // Roots wrap at twelve: 11 + 2 = 13, which becomes 1.
    EXPECT_EQ(root(1), 1) << "B moves to C#";
    EXPECT_EQ(params().chords[1].root, "C#");
    EXPECT_EQ(params().chords[1].frets, chordPresets[static_cast<size_t>(chordPresetIndex(1, 1, 0))]);
    // Each fretted or open string goes up by 2. The 24 would become 26, past the last fret, so it
    // drops an octave to 14.
    EXPECT_EQ(params().chords[drawnSlot].frets, (NXChordFrets { -1, 5, 14, 4, 3, 2 }));
    EXPECT_EQ(params().chordFile.key, 2);

    // The parameter is the target key and not a distance: going from 2 to 1 moves the frets down
    // by one, so 5 becomes 4 and 14 becomes 13.
    params().setParameter(id::bankTranspose, 1.0f);
    EXPECT_EQ(params().chords[drawnSlot].frets, (NXChordFrets { -1, 4, 13, 3, 2, 1 }));
}

TEST_F(TransposeTest, DownTurnsAnOpenStringIntoTheEleventhFret)
{
    params().setParameter(id::bankTranspose, 3.0f);
    // Drawn again after the move to key 3, so the next step, from 3 to 2, shifts exactly these
    // frets by -1.
    params().chords[drawnSlot].frets = drawn;
    params().setParameter(id::bankTranspose, 2.0f);
    // An open string moved down would reach -1, the value that marks an unplayed string, so it
    // goes up an octave instead: 0 - 1 + 12 = 11.
    EXPECT_EQ(params().chords[drawnSlot].frets, (NXChordFrets { -1, 2, 23, 1, 0, 11 }));
}

TEST_F(TransposeTest, TheSameKeyOrALoadingStateMovesNothing)
{
    params().setParameter(id::bankTranspose, 0.0f);
    EXPECT_EQ(root(1), 11);
    // While this flag is set the new key is stored, as the last check shows, but roots and frets
    // stay as they are.
    params().loading = true;
    params().setParameter(id::bankTranspose, 4.0f);
    params().loading = false;
    EXPECT_EQ(root(1), 11);
    EXPECT_EQ(params().chords[drawnSlot].frets, drawn);
    EXPECT_EQ(params().getParameter(id::bankTranspose), 4.0f);
}
} // namespace
