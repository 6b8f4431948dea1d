/*
 * Drives an instrument without a plugin around it and checks its event dispatch, clocks, MIDI
 * output, block buffers and meters. The fixture plugs in a control module that logs each event
 * with its frame and turns note-ons into echoed messages, so one render() shows both the dispatch
 * and the MIDI sent. Logging clocks record the frames they fire on and can flag their own
 * deletion, which makes ownership visible. Some tests skip rendering and call the message
 * conversion or the buffer sizing directly.
 */
#include "TestEnvironment.h"
#include "engine/NXControlModule.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXClock.h"
#include <gtest/gtest.h>

namespace
{
/** Records what the instrument hands it and fills note-ons that echo to MIDI out. */
struct RecordingControlModule : NXControlModule
{
    void processMidi(NXMidiEvent& event, NXCtrlMsg& msg) override
    {
        seen.push_back({ event.data1, instrument->frameIndex });
        // Only status 0x90, a note-on on the first channel, fills the message. Other events are
        // logged and leave it as it came.
        if (event.status == 0x90)
        {
            msg.type = NXCtrlMsg::NoteOn;
            msg.ext.note = event.data1;
            msg.ext.velocity = event.data2;
            msg.ext.midiEcho = true;
        }
    }
    void processCtrlMsg(NXCtrlMsg& msg) override { completedTypes.push_back(msg.type); }

    NXInstrument* instrument = nullptr;
    std::vector<std::pair<int, int>> seen; // note, frame
    std::vector<int> completedTypes;
};

/** Fires every interval and logs the frame it fired on; may ask to leave the list. */
struct LoggingClock : NXClock
{
    explicit LoggingClock(NXInstrument& owner, bool* deletedFlag = nullptr) : instrument(owner), deleted(deletedFlag) {}
    ~LoggingClock() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    bool onHit() override
    {
        hits.push_back(instrument.frameIndex);
        // The clock itself moves on to its next event. In the timing test the hit at 8.5 on frame
        // 3 is followed by the one at 9.0 on frame 7.
        eventIndex += 1.0;
        // True asks the instrument to take the clock off its list.
        return finishOnHit;
    }

    NXInstrument& instrument;
    bool* deleted;
    std::vector<int> hits;
    bool finishOnHit = false;
};

class InstrumentTest : public ::testing::Test
{
protected:
    InstrumentTest()
    {
        control.instrument = &instrument;
        instrument.controlModule = &control;
    }

    void render(int frames = 64)
    {
        // The last argument lets the buffer keep its memory when a shorter block follows a longer
        // one.
        buffer.setSize(2, frames, false, false, true);
        instrument.renderBlock(const_cast<float**>(buffer.getArrayOfWritePointers()), 2, frames);
    }

    NXMidiEvent noteOn(int note, int position)
    {
        NXMidiEvent event;
        const uint8_t bytes[] = { 0x90, static_cast<uint8_t>(note), 100 };
        event.setFromBytes(bytes, 3, position);
        return event;
    }

    std::vector<uint8_t> midiOutStatuses()
    {
        std::vector<uint8_t> statuses;
        for (const auto metadata : instrument.midiOutBuffer)
            statuses.push_back(metadata.data[0]);
        return statuses;
    }

    NXInstrument instrument { 4096, NXSamplePool::getInstance(), nullptr };
    RecordingControlModule control;
    juce::AudioBuffer<float> buffer;
    // Clocks are given this variable's address, so it must outlive them. An eighth is exact in
    // binary, so the summed ticks land on values such as 8.5 without rounding error.
    double step = 0.125;
};
} // namespace

TEST_F(InstrumentTest, EventsFireAtTheirFrameInListOrder)
{
    // Notes 60 and 62 share frame 10 and must keep their list order, although note 61 on frame 3
    // comes first. Position 64 is one past the last frame of a 64-frame block, and -1 lies before
    // it.
    instrument.midiEvents = { noteOn(60, 10), noteOn(61, 3), noteOn(62, 10), noteOn(63, 64), noteOn(64, -1) };
    render(64);
    const std::vector<std::pair<int, int>> expected = { { 61, 3 }, { 60, 10 }, { 62, 10 } };
    EXPECT_EQ(control.seen, expected) << "events outside the block are never dispatched";
    ASSERT_EQ(instrument.midiOutBuffer.getNumEvents(), 3);
    // The echoed note carries the frame its event was dispatched on, not the start of the block.
    EXPECT_EQ((*instrument.midiOutBuffer.begin()).samplePosition, 3);
}

TEST_F(InstrumentTest, ClockFiresOnTheFrameItsEventFallsDue)
{
    LoggingClock delayed(instrument), immediate(instrument);
    // First event at start + interval × multiplier = 8.5: the fourth tick (8.125, 8.25, 8.375, 8.5).
    instrument.addClock(&delayed, 1.0, 0.5, &step, 8.0, false, false, true);
    // The immediate clock also fires at its start, on frame 0, and then shares the other's beat.
    instrument.addClock(&immediate, 1.0, 0.5, &step, 8.0, true, false, true);
    render(8);
    // Each tick adds 0.125, so the clock reads 8.5 on frame 3 and 9.0 on frame 7, the last of the
    // eight.
    EXPECT_EQ(delayed.hits, (std::vector<int> { 3, 7 }));
    EXPECT_EQ(immediate.hits, (std::vector<int> { 0, 3, 7 }));
    // Both clocks are locals and die before the fixture's instrument, so they have to leave its
    // list first.
    instrument.removeClock(&delayed);
    instrument.removeClock(&immediate);
    EXPECT_TRUE(instrument.clocks.empty());
    EXPECT_FALSE(delayed.on);
}

TEST_F(InstrumentTest, FinishedOrSwitchedOffClocksLeaveTheListThatFrame)
{
    bool ownedDeleted = false, heapDeleted = false;
    LoggingClock owned(instrument, &ownedDeleted);
    owned.finishOnHit = true;
    // Added with autoDelete, so the instrument deletes it when it finishes. The test must not
    // touch it after the render and checks the flag instead.
    auto* onHeap = new LoggingClock(instrument, &heapDeleted);
    onHeap->finishOnHit = true;
    LoggingClock switchedOff(instrument);

    instrument.addClock(&owned, 1.0, 1.0, &step, 0.0, true, false, true);
    instrument.addClock(onHeap, 1.0, 1.0, &step, 0.0, true, true, true);
    instrument.addClock(&switchedOff, 1.0, 1.0, &step, 0.0, false, false, true);
    // Clearing the flag does not take the clock off the list by itself; the next rendered frame
    // does that.
    switchedOff.on = false;
    render(1);

    EXPECT_TRUE(instrument.clocks.empty());
    EXPECT_EQ(owned.hits, (std::vector<int> { 0 }));
    EXPECT_FALSE(ownedDeleted) << "a clock without autoDelete belongs to its owner";
    EXPECT_TRUE(heapDeleted);
}

TEST_F(InstrumentTest, ResetTurnsEveryClockOffAndReleasesAllVoices)
{
    LoggingClock clock(instrument);
    instrument.addClock(&clock, 1.0, 1.0, &step, 0.0, false, false, true);
    instrument.reset();
    EXPECT_TRUE(instrument.clocks.empty());
    EXPECT_FALSE(clock.on);
    // A second reset finds no clocks left but must still send its own ReleaseAll.
    instrument.reset();
    EXPECT_EQ(control.completedTypes, (std::vector<int> { NXCtrlMsg::ReleaseAll, NXCtrlMsg::ReleaseAll }));
    // Releasing all voices is passed to the control module and sends no MIDI.
    EXPECT_TRUE(instrument.midiOutBuffer.isEmpty());
}

TEST_F(InstrumentTest, MidiOutFollowsTheStringChannelMap)
{
    // Indexed by played string. String 2 gives channel 4, hence status 0x94; string 3 has 20,
    // which is limited to 15 and gives 0x9F; string 4 has -3, which is raised to 0 and gives 0x90.
    const int map[6] = { 0, 1, 4, 20, -3, 5 };
    struct Case
    {
        const int* channelMap;
        int type, playedString;
        bool uiNote, midiEcho;
        std::vector<uint8_t> expected;
    };
    // Without a map, or for string 7 beyond its six entries, channel 0 is used. Hold and
    // ReleaseAll send nothing even with both flags set, and a note with neither uiNote nor
    // midiEcho stays silent.
    const Case cases[] = {
        { map, NXCtrlMsg::NoteOn, 2, true, false, { 0x94 } },
        { map, NXCtrlMsg::NoteOn, 3, false, true, { 0x9F } },
        { map, NXCtrlMsg::NoteOn, 4, true, false, { 0x90 } },
        { nullptr, NXCtrlMsg::NoteOn, 2, true, false, { 0x90 } },
        { map, NXCtrlMsg::NoteOn, 7, true, false, { 0x90 } },
        { map, NXCtrlMsg::NoteOff, 2, true, false, { 0x84 } },
        { map, NXCtrlMsg::CutNoteOff, 1, true, false, { 0x81 } },
        { map, NXCtrlMsg::Hold, 2, true, true, {} },
        { map, NXCtrlMsg::ReleaseAll, 2, true, true, {} },
        { map, NXCtrlMsg::NoteOn, 2, false, false, {} },
    };
    for (const auto& c : cases)
    {
        // Messages add to the buffer, so each case starts from an empty one.
        instrument.midiOutBuffer.clear();
        instrument.midiChannelMap = c.channelMap;
        NXCtrlMsg msg;
        msg.type = c.type;
        msg.ext.playedString = c.playedString;
        msg.ext.uiNote = c.uiNote;
        msg.ext.midiEcho = c.midiEcho;
        msg.ext.note = 60;
        msg.ext.velocity = 90;
        instrument.convertMessageToMidi(msg);
        EXPECT_EQ(midiOutStatuses(), c.expected) << "type " << c.type << " string " << c.playedString;
    }
}

TEST_F(InstrumentTest, MidiOutNoteAndVelocity)
{
    struct Case
    {
        int note, transpose, velocity, midiOutVelocity;
        uint8_t expectedNote, expectedVelocity;
    };
    // A midiOutVelocity of -1 falls back to the note's velocity. There 200 is capped at 127, while
    // 300 keeps only its low byte, 300 - 256 = 44. Note 126 raised by 3 is 129, which wraps within
    // seven bits to 1.
    const Case cases[] = {
        { 60, 0, 30, 100, 60, 100 }, { 60, 0, 200, -1, 60, 127 }, { 126, 3, 64, -1, 1, 64 }, { 40, -2, 300, -1, 38, 44 }
    };
    for (const auto& c : cases)
    {
        instrument.midiOutBuffer.clear();
        NXCtrlMsg msg;
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.uiNote = true;
        msg.ext.note = c.note;
        msg.ext.transpose = c.transpose;
        msg.ext.velocity = c.velocity;
        msg.ext.midiOutVelocity = c.midiOutVelocity;
        instrument.convertMessageToMidi(msg);
        ASSERT_EQ(instrument.midiOutBuffer.getNumEvents(), 1);
        const auto metadata = *instrument.midiOutBuffer.begin();
        EXPECT_EQ(metadata.data[1], c.expectedNote);
        EXPECT_EQ(metadata.data[2], c.expectedVelocity) << "the low byte of the velocity, at most 127";
    }
}

TEST_F(InstrumentTest, MidiOutDropsAndCountsWhatExceedsItsRoomInsteadOfGrowing)
{
    // Must come before the storage pointer is read, as it reserves the room for a block of this
    // size.
    instrument.setSamplesPerBlock(64);
    NXCtrlMsg msg;
    msg.type = NXCtrlMsg::NoteOn;
    msg.ext.midiEcho = true;
    msg.ext.note = 60;
    msg.ext.velocity = 90;
    const auto* storage = instrument.midiOutBuffer.data.getRawDataPointer();
    const size_t room = NXInstrument::midiOutBytesFor(64) / NXInstrument::midiOutEventBytes;
    // One hundred more messages than fit, so exactly that many must show up in the dropped
    // counter.
    for (size_t e = 0; e < room + 100; ++e)
        instrument.convertMessageToMidi(msg);
    EXPECT_EQ(instrument.midiOutBuffer.data.getRawDataPointer(), storage) << "the reserved storage is kept";
    EXPECT_EQ(static_cast<size_t>(instrument.midiOutBuffer.getNumEvents()), room);
    EXPECT_EQ(instrument.midiOutDropped.load(), 100u);
}

TEST_F(InstrumentTest, FrameCounterWrapsAfterAMillion)
{
    instrument.frameCounter = 999999;
    render(1);
    // One million itself is still a valid count; the wrap to 0 comes a frame later.
    EXPECT_EQ(instrument.frameCounter, 1000000);
    render(1);
    EXPECT_EQ(instrument.frameCounter, 0);
}

TEST_F(InstrumentTest, BlockBuffersFollowBlockSizeAndLayers)
{
    EXPECT_EQ(instrument.getBlockSize(), 256);
    ASSERT_EQ(instrument.blockBuffers.size(), 1u);
    // Takes effect with the next setSamplesPerBlock(), which then makes one buffer for the main
    // layer and one for the extra layer.
    instrument.extraLayers = 1;
    instrument.setSamplesPerBlock(128);
    ASSERT_EQ(instrument.blockBuffers.size(), 2u);
    EXPECT_EQ(instrument.blockBuffers[1].size(), 2u);
    EXPECT_EQ(instrument.getBlockSize(), 128);

    // Hosts shorten blocks at will: a shorter one reuses the buffers, a longer one grows them.
    const float* before = instrument.blockBuffers[0][0];
    instrument.setSamplesPerBlock(17);
    EXPECT_EQ(instrument.blockBuffers[0][0], before);
    EXPECT_EQ(instrument.getBlockSize(), 17);
    instrument.setSamplesPerBlock(4096);
    EXPECT_EQ(instrument.getBlockSize(), 4096);
    // Touches the last frame of the extra layer's right channel, so that a memory checker would
    // notice if that buffer had not grown too.
    instrument.blockBuffers[1][1][4095] = 1.0f;
}

TEST_F(InstrumentTest, MetersRiseFastAndFallSlowly)
{
    instrument.setSampleRate(48000.0f);
    auto& meter = instrument.meters[0];
    // At 48 kHz 10 ms are 480 samples, so the coefficient is 1 - exp(-2.2 / 480), about 0.0046 per
    // sample.
    EXPECT_FLOAT_EQ(meter.attack, 1.0f - std::exp(-2.2f / (0.01f * 48000.0f)));
    // 4800 samples last 100 ms, ten times the attack time, which leaves the level ample time to
    // come close to 1.
    for (int i = 0; i < 4800; ++i)
        meter.process(1.0f);
    EXPECT_GT(meter.level, 0.99f) << "10 ms attack";
    const float peak = meter.peak;
    meter.process(0.0f);
    EXPECT_EQ(meter.state, 1);
    EXPECT_LT(meter.level, 1.0f);
    EXPECT_LE(meter.peak, peak);
}

TEST(InstrumentLifetimeTest, ClocksMadeOnTheFlyGoWithTheInstrument)
{
    // Declared ahead of the clocks because their destructors write to these flags.
    bool heapDeleted = false, ownedDeleted = false;
    double step = 0.0;
    auto instrument = std::make_unique<NXInstrument>(4096, NXSamplePool::getInstance(), nullptr);
    auto* onHeap = new LoggingClock(*instrument, &heapDeleted);
    LoggingClock owned(*instrument, &ownedDeleted);
    instrument->addClock(onHeap, 1.0, 1.0, &step, 0.0, false, true, true);
    instrument->addClock(&owned, 1.0, 1.0, &step, 0.0, false, false, true);
    // Destroys the instrument while the owned clock is still in scope, so its flag could be set by
    // now only if the instrument had wrongly deleted it.
    instrument.reset();
    EXPECT_TRUE(heapDeleted);
    EXPECT_FALSE(ownedDeleted);
}
