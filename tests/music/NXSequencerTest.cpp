/*
 * Drives an NXSequencer in three ways and checks what comes out. Most tests call onHit directly,
 * with the step counter set by hand, and read the keys a recording control module collected;
 * others let the instrument's clock call it, to check timing and removal; the export tests write a
 * MIDI file and read it back. The fixture wires instrument, recorder, pattern and sequencer
 * together and starts each test on a grid of 16 steps of 240 ticks. A recorded key carries the
 * step counter if the recorder was given one, otherwise the frame of the instrument.
 */
#include "music/NXSequencer.h"
#include "TestEnvironment.h"
#include "base/KRLocalPluginController.h"
#include "engine/NXControlModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXConstants.h"
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace
{
/** One key the sequencer played: status, note, velocity, and the step counter when it came. */
struct Played
{
    int status;
    int note;
    int velocity;
    // Holds a frame index instead when the recorder has no step pointer.
    int step;

    // Lets whole vectors of keys be compared, so order and count are checked along with the
    // values.
    bool operator==(const Played& other) const
    {
        return status == other.status && note == other.note && velocity == other.velocity && step == other.step;
    }
    friend std::ostream& operator<<(std::ostream& out, const Played& p)
    {
        // The status is printed in hex as 90 or 80; std::dec switches back, since std::hex stays
        // in force for the numbers that follow.
        return out << std::hex << p.status << std::dec << " " << p.note << " v" << p.velocity << " @" << p.step;
    }
};

/** Records what reaches the control module. */
struct RecordingControl : NXControlModule
{
    void processMidi(NXMidiEvent& event, NXCtrlMsg&) override
    {
        // The counter is a double and is cut to a whole step here.
        keys.push_back({ event.status, event.data1, event.data2, step != nullptr ? static_cast<int>(*step) : frame() });
        EXPECT_EQ(event.position, -1);
    }
    void processCtrlMsg(NXCtrlMsg& msg) override { messages.push_back(msg.type); }
    int frame() const { return instrument->frameIndex; }

    NXInstrument* instrument = nullptr;
    // Points at the live counter of the sequencer, so it is read at the moment a key arrives.
    // Stays null in tests that measure frames.
    const double* step = nullptr;
    std::vector<Played> keys;
    std::vector<int> messages;
};

class NXSequencerTest : public ::testing::Test
{
protected:
    NXSequencerTest()
    {
        control.instrument = &instrument;
        // From here on the instrument's keys and messages end in the recorder.
        instrument.controlModule = &control;
        sequencer.pattern = &pattern;
        sequencer.setGrid(2, 2); // 4/4, 1/16
    }

    /** Plays the steps from..to (counters) directly. */
    void playSteps(int from, int to)
    {
        control.step = &sequencer.eventIndex;
        for (int n = from; n <= to; ++n)
        {
            // Set anew before every call, so each hit sees exactly step n whatever the previous
            // onHit did to the counter.
            sequencer.eventIndex = n;
            sequencer.onHit();
        }
    }

    std::vector<Played> keysAt(int step) const
    {
        std::vector<Played> at;
        for (const auto& k : control.keys)
            if (k.step == step)
                at.push_back(k);
        return at;
    }

    /** The export, read back: (tick, status, note, velocity), chord notes and pattern in time order. */
    std::vector<std::array<int, 4>> exported()
    {
        const auto path = sequencer.generateFile();
        std::vector<std::array<int, 4>> events;
        // An empty path means nothing was written, and is returned as an empty list.
        if (path.empty())
            return events;
        juce::FileInputStream in { juce::File(path) };
        juce::MidiFile file;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and don't
        // compile in a function that returns one.
        EXPECT_TRUE(file.readFrom(in));
        EXPECT_EQ(file.getTimeFormat(), 960);
        EXPECT_EQ(file.getNumTracks(), 1);
        // Only note events are kept, which drops meta events such as the end of the track; the
        // mask 0xF0 removes the channel from the status.
        for (const auto* e : *file.getTrack(0))
            if (e->message.isNoteOnOrOff())
                events.push_back({ static_cast<int>(e->message.getTimeStamp()), e->message.getRawData()[0] & 0xF0,
                                   e->message.getNoteNumber(), e->message.getVelocity() });
        return events;
    }

    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    RecordingControl control;
    KRLocalPluginController controller { nullptr };
    NXSEQPattern pattern;
    // Declared last because it takes the addresses of the instrument and the controller: members
    // are built in this order and destroyed in reverse, so both outlive it.
    NXSequencer sequencer { &instrument, &controller };
};

TEST_F(NXSequencerTest, TheGridFollowsTheTimeSignatureAndTheQuantize)
{
    struct Case
    {
        int signature, quantize, steps, ticks;
    };
    // The signature alone sets the number of steps and the quantize their length: signature 2 has
    // 16 steps at quantize 0, 2, 6 and 99, while a step grows from 60 to 3840 ticks.
    const Case cases[] = {
        { 0, 2, 8, 240 },  { 1, 2, 12, 240 },  { 2, 2, 16, 240 },   { 3, 2, 12, 240 },
        { 4, 2, 12, 160 }, { 5, 1, 9, 80 },    { 2, 0, 16, 60 },    { 2, 6, 16, 3840 },
        { 8, 2, 16, 240 }, { 10, 2, 16, 160 }, { 2, 99, 16, 3840 }, // a grid beyond the table is its longest
    };
    for (const auto& c : cases)
    {
        sequencer.setGrid(c.signature, c.quantize);
        EXPECT_EQ(sequencer.stepCount, c.steps) << c.signature;
        EXPECT_EQ(sequencer.ticksPerStep, c.ticks) << c.signature << " " << c.quantize;
        // The step length in quarter notes of 960 ticks: 240 ticks give 0.25.
        EXPECT_DOUBLE_EQ(sequencer.multiplier, c.ticks / 960.0);
    }
}

TEST_F(NXSequencerTest, AnEventSoundsOnItsFirstStepAndEndsAfterItsLast)
{
    // The fields are note, velocity, first step and last step, the last one still sounding.
    pattern.notes = { { 72, 100, 0, 3 } };
    playSteps(0, 20);
    EXPECT_EQ(keysAt(0), (std::vector<Played> { { 0x90, 72, 100, 0 } }));
    EXPECT_EQ(keysAt(4), (std::vector<Played> { { 0x80, 72, 100, 4 } })) << "(4 - 1) mod 16 = 3";
    EXPECT_EQ(keysAt(16), (std::vector<Played> { { 0x90, 72, 100, 16 } })) << "the loop starts over";
    // On at 0 and 16, off at 4 and 20, and nothing in between.
    EXPECT_EQ(control.keys.size(), 4u);
}

TEST_F(NXSequencerTest, AnEventPastTheLoopEndIsCutAtTheLoopPoint)
{
    // The last step, 17, lies beyond step 15, the end of the loop, so the note-off falls on the
    // loop point: 16, 32 and also 0, where no note has sounded yet.
    pattern.notes = { { 83, 90, 14, 17 } };
    playSteps(0, 32);
    std::vector<Played> expected = {
        { 0x80, 83, 90, 0 }, { 0x90, 83, 90, 14 }, { 0x80, 83, 90, 16 }, { 0x90, 83, 90, 30 }, { 0x80, 83, 90, 32 }
    };
    EXPECT_EQ(control.keys, expected);
}

TEST_F(NXSequencerTest, NoteOffsComeBeforeNoteOnsOfTheSameStepInListOrder)
{
    // The first event ends after step 1, so its note-off is due at step 2, together with two
    // note-ons. 76 stays before 74 because the list decides, not the pitch.
    pattern.notes = { { 72, 100, 0, 1 }, { 76, 80, 2, 3 }, { 74, 60, 2, 2 } };
    playSteps(2, 2);
    std::vector<Played> expected = { { 0x80, 72, 100, 2 }, { 0x90, 76, 80, 2 }, { 0x90, 74, 60, 2 } };
    EXPECT_EQ(control.keys, expected);
}

TEST_F(NXSequencerTest, HandMadeValuesPlayAsMidiCarriesThem)
{
    // 200 mod 128 is 72, and 300 is held at 127. For the event at -1, the step before 0 has to
    // wrap to 15: a plain C++ remainder would give -1, match its end and send a stray note-off at
    // step 0.
    pattern.notes = { { 200, 300, 0, 0 }, { 60, 90, -1, -1 } };
    playSteps(0, 1);
    EXPECT_EQ(control.keys, (std::vector<Played> { { 0x90, 72, 127, 0 }, { 0x80, 72, 127, 1 } }))
        << "note mod 128, velocity at most 127; an event at step -1 never sounds";
}

TEST_F(NXSequencerTest, TheFirstStepSoundsTenFramesAfterTheStartAndStepsFollowTheGrid)
{
    pattern.notes = { { 72, 100, 0, 0 }, { 76, 100, 1, 1 } };
    // A step is 0.25 quarter notes, and 0.25 * 128 = 32 frames, hence the distance from 9 to 41.
    double quarterNotesPerFrame = 1.0 / 128.0; // a 1/16 step lasts 32 frames
    instrument.addClock(&sequencer, 1.0, sequencer.multiplier, &quarterNotesPerFrame, 2.0, true, false, true);
    // Long enough for both note-ons; control.step is left null, so the keys carry frames.
    juce::AudioBuffer<float> buffer(2, 100);
    instrument.renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, 100);
    std::vector<int> onFrames;
    for (const auto& k : control.keys)
        if (k.status == 0x90)
            onFrames.push_back(k.step);
    EXPECT_EQ(onFrames, (std::vector<int> { 9, 41 })) << "frame 9 is the tenth tick";
}

TEST_F(NXSequencerTest, SwingMovesEachStepByWholeTicks)
{
    sequencer.timingRandom = 30;
    // The shift is drawn at random on each hit, so one call would prove little.
    for (int i = 0; i < 200; ++i)
    {
        sequencer.onHit();
        // eventShift is a fraction of a step: at 240 ticks per step, 30 ticks are 0.125.
        const double ticks = sequencer.eventShift * sequencer.ticksPerStep;
        EXPECT_NEAR(ticks, std::round(ticks), 1e-9);
        EXPECT_LE(std::abs(ticks), 30.0);
    }
    sequencer.timingRandom = 0;
    sequencer.onHit();
    EXPECT_EQ(sequencer.eventShift, 0.0) << "no swing: every step on the grid";
}

TEST_F(NXSequencerTest, AStepWaitsForAPatternEditInsteadOfBlocking)
{
    pattern.notes = { { 72, 100, 0, 0 } };
    sequencer.eventIndex = 0;
    control.step = &sequencer.eventIndex;
    std::unique_lock<NXRecursiveMutex> editing(sequencer.lock);
    // Starts as true, so that a false afterwards can only come from onHit.
    bool finished = true;
    // Needs a second thread, since a recursive mutex would let the thread that holds it in again.
    // If onHit blocked, the join below would never return.
    std::thread audio([&] { finished = sequencer.onHit(); });
    audio.join();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(control.keys.empty());
    EXPECT_EQ(sequencer.eventIndex, 0.0) << "the step is due again on the next frame";
    editing.unlock();
    // With the lock free, the same step plays and its key isn't lost.
    sequencer.onHit();
    EXPECT_EQ(control.keys.size(), 1u);
}

TEST_F(NXSequencerTest, TurningOffReleasesEveryVoiceAtOnce)
{
    double step = 0.001;
    instrument.addClock(&sequencer, 1.0, 0.25, &step, 0.0, true, false, true);
    instrument.removeClock(&sequencer);
    // The list holds this one message, so starting the clock sent none.
    EXPECT_EQ(control.messages, (std::vector<int> { NXCtrlMsg::ReleaseAll }));
    EXPECT_FALSE(sequencer.on);
}

TEST_F(NXSequencerTest, ExportOpensWithTheChordNotesThenPlacesEventsOnTheGrid)
{
    pattern.name = "Export Test";
    sequencer.chordNotes = { 45, 48, 52 }; // A minor
    pattern.notes = { { 72, 100, 0, 3 }, { 76, 200, 4, 5 }, { 74, 90, 14, 20 } };
    // The chord sounds from tick 0 to 60 at velocity 80. An event starts at first step * 240,
    // except that step 0 starts at tick 1, after the chord, and ends one tick before the step
    // after its last: 6 * 240 - 1 = 1439 for steps 4 to 5. The event from 14 to 20 is cut at the
    // loop end, 16 * 240 - 1 = 3839.
    const std::vector<std::array<int, 4>> expected = {
        { 0, 0x90, 45, 80 },    { 0, 0x90, 48, 80 },     { 0, 0x90, 52, 80 },    { 1, 0x90, 72, 100 },
        { 60, 0x80, 45, 80 },   { 60, 0x80, 48, 80 },    { 60, 0x80, 52, 80 },   { 959, 0x80, 72, 100 },
        { 960, 0x90, 76, 127 }, { 1439, 0x80, 76, 127 }, { 3360, 0x90, 74, 90 }, { 3839, 0x80, 74, 90 },
    };
    EXPECT_EQ(exported(), expected);
    EXPECT_TRUE(zorvtest::makerFolder().getChildFile("Temp Mid Strum/Export Test.mid").existsAsFile());
}

TEST_F(NXSequencerTest, NothingToExportWritesNoFile)
{
    pattern.name = "Empty";
    // Neither pattern notes nor chord notes are set here.
    EXPECT_EQ(sequencer.generateFile(), "");
    EXPECT_FALSE(zorvtest::makerFolder().getChildFile("Temp Mid Strum/Empty.mid").exists());
}

TEST_F(NXSequencerTest, TheExportNameNamesOneFileInsideTheExportFolder)
{
    ASSERT_TRUE(zorvtest::makerFolder().createDirectory());
    // Lies one level above the export folder, exactly where "../keep" would lead if the name were
    // used as a path.
    const auto outside = zorvtest::makerFolder().getChildFile("keep.mid");
    ASSERT_TRUE(outside.replaceWithText("not ours"));
    pattern.notes = { { 72, 100, 0, 0 } };
    // Names with separators, with parent steps or with no text at all still have to yield a file
    // directly in the folder.
    for (const char* name : { "../keep", "../../x/../keep", "..", "", "a/b\\c:d" })
    {
        pattern.name = name;
        const juce::File written(sequencer.generateFile());
        EXPECT_EQ(written.getParentDirectory(), zorvtest::makerFolder().getChildFile("Temp Mid Strum")) << name;
        EXPECT_TRUE(written.existsAsFile()) << name;
    }
    EXPECT_EQ(outside.loadFileAsString(), "not ours");
}

TEST_F(NXSequencerTest, AFailedExportGivesNoPath)
{
    const auto folder = zorvtest::makerFolder().getChildFile("Temp Mid Strum");
    ASSERT_TRUE(zorvtest::makerFolder().createDirectory());
    // An earlier test may have left the real folder here, and a file can't take its place until it
    // is gone.
    folder.deleteRecursively();
    ASSERT_TRUE(folder.replaceWithText("a file where the folder should be"));
    pattern.notes = { { 72, 100, 0, 0 } };
    EXPECT_EQ(sequencer.generateFile(), "");
    // Frees the path again, so that later exports can create their folder.
    folder.deleteFile();
}
} // namespace
