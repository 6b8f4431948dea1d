/*
 * Drives the whole processor as a host would: it prepares it, hands it blocks of audio and MIDI
 * with a play head, saves and restores states, and destroys it. Most tests run on a fixture that
 * removes the settings, waits for the loading thread and prepares for 48000 Hz before the first
 * block, and they look at the parameters, the instrument and the tab player after running blocks.
 * A second group constructs processors itself, to watch start-up, shared process-wide state and
 * destruction. The tests with a second thread repeat the locking of a host, so that a thread
 * sanitizer can find data the editor, a restore and the audio thread share without protection.
 */
#include "GpFixtureWriter.h"
#include "GuiTestSupport.h"
#include "SustainLibrary.h"
#include "TabTestSongs.h"
#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "base/NXLocalisedStrings.h"
#include "base/NXProperty.h"
#include "dsp/convolution/ConvolutionProcessor.h"
#include "engine/NXDSHelper.h"
#include "engine/NXSamplePool.h"
#include "guitar/QOMLocalCtrlModule.h"
#include "music/NXClock.h"
#include "music/NXSequencer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "state/NXPresetManager.h"
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// At 48000 Hz a block of 256 samples lasts 5.33 ms, the unit in which the tests below move time
// forward.
constexpr int blockSize = 256;
using QOMParamId::tabFollowsHost;
using QOMParamId::tabPlay;

// Reports whatever the test has put in its fields. The signature 3/8 and the tempo 90 differ from
// the processor's fallbacks of 4 and 120, so a value that really came from the host can be
// recognised.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty Optional is how a play head says that it has no position, which differs from
        // having no play head at all.
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature { 3, 8 });
        info.setPpqPosition(ppq);
        info.setIsPlaying(playing);
        return info;
    }

    bool hasPosition = true;
    bool playing = false;
    double ppq = 0.0;
    double bpm = 90.0;
};

/** Counts how often the instrument turns it off. */
struct CountingClock : NXClock
{
    bool onHit() override
    {
        eventIndex += 1.0;
        return false;
    }
    // The base class still does its own work first, so the instrument sees an ordinary clock being
    // turned off while the count goes up.
    void turnOff() override
    {
        NXClock::turnOff();
        ++turnOffs;
    }
    int turnOffs = 0;
};

class ProcessorTest : public ::testing::Test
{
protected:
    // The order matters: construction reads the settings, so they are removed before it, and
    // loading has ended before the processor is prepared and the first block runs.
    void SetUp() override
    {
        zorvtest::removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        processor->waitUntilLoaded();
        processor->prepareToPlay(48000.0, blockSize);
    }

    void TearDown() override
    {
        // Reset here and not left to the destructor, because the play head is declared after the
        // processor and would be destroyed while the processor might still point to it.
        processor.reset();
        zorvtest::removeSettings();
    }

    // The MIDI buffer goes both ways: it brings the host's events in, and after the call it holds
    // what the plug-in sends out. The form without an argument throws that output away.
    void runBlock(juce::MidiBuffer& midi)
    {
        buffer.clear();
        processor->processBlock(buffer, midi);
    }

    void runBlock()
    {
        juce::MidiBuffer midi;
        runBlock(midi);
    }

    QOMParameterList& params() { return processor->getParameterList(); }

    /** A host's audio thread: a note a block, each block under the callback lock as a wrapper runs it. */
    std::thread playNotesUntil(const std::atomic<bool>& done, std::atomic<int>& blocks)
    {
        // The thread keeps references to both atomics, so the caller has to keep them alive until
        // it has joined the thread. Setting done ends the loop after the block in progress.
        return std::thread(
            [this, &done, &blocks]
            {
                // The thread has buffers of its own, so it does not share the fixture's with the
                // test's thread.
                juce::AudioBuffer<float> block(2, blockSize);
                juce::MidiBuffer midi;
                for (int n = 0; !done.load(); ++n)
                {
                    midi.clear();
                    // The notes run from 40 to 63 and start over, and no note-off is sent, so
                    // later blocks work with many notes sounding or being taken over.
                    midi.addEvent(juce::MidiMessage::noteOn(1, 40 + n % 24, 0.8f), 0);
                    // Held until the end of this pass, so other code that takes the callback lock
                    // finds itself between two blocks and not inside one.
                    const juce::ScopedLock callback(processor->getCallbackLock());
                    processor->processBlock(block, midi);
                    ++blocks;
                }
            });
    }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    FakePlayHead playHead;
};
} // namespace

TEST_F(ProcessorTest, PresentsItselfAsAStereoInstrumentWithMidiInAndOut)
{
    EXPECT_EQ(processor->getName(), "Kestro Zorv");
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_TRUE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_EQ(processor->getNumPrograms(), 1);
    // Asserted before the buses are asked for their names, since getBus gives a null pointer for
    // an index that does not exist.
    ASSERT_EQ(processor->getBusCount(true), 1);
    ASSERT_EQ(processor->getBusCount(false), 1);
    EXPECT_EQ(processor->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor->getTotalNumInputChannels(), 2);
}

TEST_F(ProcessorTest, SuspendedBlockReturnsAtOnceWithSilentOutput)
{
    processor->setPlayHead(&playHead);
    playHead.playing = true;
    processor->suspendAudioIO(true);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
    // The buffer is filled with 0.5 so that silence afterwards can only come from the suspended
    // call clearing it. A call that merely returned would leave this in the output.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, blockSize);
    processor->processBlock(buffer, midi);

    EXPECT_EQ(buffer.getMagnitude(0, blockSize), 0.0f);
    EXPECT_TRUE(midi.isEmpty()) << "the host's notes are not sent back as the plug-in's MIDI out";
    EXPECT_FALSE(params().hostPlaying) << "no transport state moves while suspended";
    EXPECT_TRUE(processor->getInstrument().midiEvents.empty());

    // The same play head is still attached and playing, so one ordinary block is enough for the
    // transport state to catch up.
    processor->suspendAudioIO(false);
    runBlock();
    EXPECT_TRUE(params().hostPlaying);
}

TEST_F(ProcessorTest, TransportFallsBackToDefaultsWithoutPlayHead)
{
    // No play head has been attached yet, so this block has to fall back to a tempo of 120 and a
    // denominator of 4.
    runBlock();
    EXPECT_DOUBLE_EQ(params().timing.tempo, 120.0);
    EXPECT_EQ(params().timing.denominator, 4);
    EXPECT_FALSE(params().hostPlaying);

    processor->setPlayHead(&playHead);
    runBlock();
    EXPECT_DOUBLE_EQ(params().timing.tempo, 90.0);
    EXPECT_EQ(params().timing.denominator, 8);
    // A tempo of 90 is 1.5 quarter notes a second, which makes 1.5 / 48000 = 0.00003125 per sample
    // and 0.0015 per millisecond.
    EXPECT_DOUBLE_EQ(params().timing.ppqPerSample, 90.0 / 60.0 / 48000.0);
    EXPECT_DOUBLE_EQ(params().timing.ppqPerMs, 90.0 / 60.0 / 1000.0);
}

TEST_F(ProcessorTest, OnlyTwoAndThreeByteMessagesBecomeEvents)
{
    juce::MidiBuffer midi;
    // The three data bytes travel with a start and an end byte, so the message is 5 bytes long and
    // is left out of the events.
    const juce::uint8 sysex[] = { 0x7d, 0x01, 0x02 };
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, 3), 0);
    midi.addEvent(juce::MidiMessage::noteOn(3, 64, static_cast<juce::uint8>(100)), 17);
    midi.addEvent(juce::MidiMessage::channelPressureChange(2, 40), 20);
    runBlock(midi);

    const auto& events = processor->getInstrument().midiEvents;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].size, 3);
    EXPECT_EQ(events[0].status, 0x90);
    // JUCE counts channels from 1 and the event from 0, so a note on channel 3 arrives as channel
    // 2. The status byte is stored without the channel.
    EXPECT_EQ(events[0].channel, 2);
    EXPECT_EQ(events[0].data1, 64);
    EXPECT_EQ(events[0].data2, 100);
    EXPECT_EQ(events[0].position, 17);
    EXPECT_TRUE(events[0].fromHost);
    EXPECT_EQ(events[1].size, 2);
    EXPECT_EQ(events[1].status, 0xD0);
    EXPECT_EQ(events[1].data1, 40);
}

TEST_F(ProcessorTest, StopResetsOnceAndNeverWithoutPlaying)
{
    auto& instrument = processor->getInstrument();
    processor->setPlayHead(&playHead);
    CountingClock clock;
    // The instrument is given a pointer to a clock on the stack, which it must have let go of by
    // the end of the test. The stop does that here, as the check for an empty clock list shows.
    instrument.addClock(&clock, 1.0, 1.0, &params().timing.ppqPerSample, 0.0, false, false, true);

    // Two stopped blocks in a row contain no change from playing to stopped, so the clock has to
    // survive them.
    runBlock();
    runBlock();
    EXPECT_EQ(clock.turnOffs, 0) << "a host that never played is never reset";

    playHead.playing = true;
    playHead.ppq = 2.0;
    runBlock();
    EXPECT_TRUE(params().hostPlaying);
    EXPECT_DOUBLE_EQ(params().hostPosition, 2.0);

    // The first of these blocks sees the transport stop and resets the clocks. The second sees a
    // host that was stopped already, and the count has to stay at 1.
    playHead.playing = false;
    runBlock();
    runBlock();
    EXPECT_EQ(clock.turnOffs, 1);
    EXPECT_TRUE(instrument.clocks.empty());
    EXPECT_FALSE(params().hostPlaying);
    EXPECT_DOUBLE_EQ(params().hostPosition, 0.0);
}

TEST_F(ProcessorTest, PlayingRebasesRunningClocksOnTheHostPosition)
{
    processor->setPlayHead(&playHead);
    CountingClock clock;
    processor->getInstrument().addClock(&clock, 1.0, 1.0, &params().timing.ppqPerSample, 6.0, false, false, true);
    playHead.playing = true;
    playHead.ppq = 4.0;
    runBlock();
    // A jump back of 2 quarter notes keeps the clock's phase: its start moves back too.
    EXPECT_NEAR(clock.start, 4.0, 1e-9);
    // At tempo 90 a block advances by 256 * 0.00003125 = 0.008 quarter notes, so the clock ends at
    // 4.008: it is first set to the host's position and then runs through the block.
    EXPECT_NEAR(clock.position, 4.0 + blockSize * params().timing.ppqPerSample, 1e-9);
    // The host is still playing, so no stop has removed the clock. It must be taken out before it
    // goes out of scope and leaves the instrument with a dangling pointer.
    processor->getInstrument().removeClock(&clock);
}

TEST_F(ProcessorTest, MidiOutCarriesEchoedNotesOnlyWhenSwitchedOn)
{
    for (const bool midiOut : { false, true })
    {
        params().midiOut = midiOut;
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(90)), 5);
        // The controller lies between the two notes to show that the output is made of notes and
        // is no copy of the input: three events go in and two come out, at their old positions 5
        // and 7.
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 6);
        midi.addEvent(juce::MidiMessage::noteOff(1, 52), 7);
        runBlock(midi);

        if (!midiOut)
        {
            EXPECT_TRUE(midi.isEmpty()) << "host MIDI is not passed through";
            continue;
        }
        ASSERT_EQ(midi.getNumEvents(), 2);
        const auto noteOn = (*midi.begin()).getMessage();
        EXPECT_TRUE(noteOn.isNoteOn());
        EXPECT_EQ(noteOn.getNoteNumber(), 52);
        EXPECT_EQ(noteOn.getVelocity(), 90);
        EXPECT_EQ((*midi.begin()).samplePosition, 5);
        const auto noteOff = *std::next(midi.begin());
        EXPECT_TRUE(noteOff.getMessage().isNoteOff());
        EXPECT_EQ(noteOff.getMessage().getNoteNumber(), 52);
        EXPECT_EQ(noteOff.samplePosition, 7);
    }
    // After the block the instrument's own buffer is empty again, so the same notes cannot be sent
    // a second time.
    EXPECT_TRUE(processor->getInstrument().midiOutBuffer.isEmpty());
}

TEST_F(ProcessorTest, MidiOutKeepsItsReservedRoomWhateverTheHostBufferHolds)
{
    params().midiOut = true;
    auto& out = processor->getInstrument().midiOutBuffer;
    // The address of the storage stands for the room reserved in it. Handing the events over by
    // swapping buffers would give that storage to the host and leave the instrument with the
    // host's small one, and the address would change.
    const auto* storage = out.data.getRawDataPointer();
    for (int block = 0; block < 2; ++block)
    {
        juce::MidiBuffer midi; // a host that reserves nothing
        midi.addEvent(juce::MidiMessage::noteOn(1, 52, static_cast<juce::uint8>(90)), 5);
        runBlock(midi);
        EXPECT_FALSE(midi.isEmpty()) << "the host receives the echo";
    }
    EXPECT_EQ(out.data.getRawDataPointer(), storage) << "the next chord change would grow the host's storage";
}

TEST_F(ProcessorTest, EditorKeyboardNotesJoinTheBlock)
{
    params().midiOut = true;
    // The note is pressed as a click in the editor would press it, outside a block. It reaches the
    // output because the block collects it and MIDI out echoes it like a host note.
    processor->getKeyboardState().noteOn(1, 67, 0.5f);
    juce::MidiBuffer midi;
    runBlock(midi);
    ASSERT_EQ(midi.getNumEvents(), 1);
    EXPECT_EQ((*midi.begin()).getMessage().getNoteNumber(), 67);
    EXPECT_TRUE(processor->getKeyboardState().isNoteOn(1, 67));
}

TEST_F(ProcessorTest, HostNotesReachTheKeysFromTheMessageThreadAndNeverComeBack)
{
    auto& keyboard = processor->getKeyboardState();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(2, 64, 0.5f), 3);
    runBlock(midi);
    EXPECT_FALSE(keyboard.isNoteOn(2, 64)) << "the audio thread only queues the key";
    // Stands for the message thread's turn: the key goes down here, and not in the block that
    // received the note.
    keyboard.showHostNotes();
    EXPECT_TRUE(keyboard.isNoteOn(2, 64));

    juce::MidiBuffer next;
    runBlock(next);
    EXPECT_TRUE(next.isEmpty()) << "a host note shown on the keys is not played again as an editor note";

    juce::MidiBuffer allOff;
    // A single all-notes-off message has to release the key as well, along the same road of a
    // queued change and a call to showHostNotes.
    allOff.addEvent(juce::MidiMessage::allNotesOff(2), 0);
    runBlock(allOff);
    keyboard.showHostNotes();
    EXPECT_FALSE(keyboard.isNoteOn(2, 64));
}

TEST_F(ProcessorTest, TabFollowsTheHostToBeatBoundaries)
{
    auto& tab = processor->getControlModule().getTabPlayer();
    ASSERT_TRUE(tab.setSong(makeGuitarSong(4, 4)));
    params().setParameter(tabFollowsHost, 1.0f);

    struct Case
    {
        double ppq;
        bool jumps;
        int bar, beat;
    };
    // 4/4 with four quarter beats per bar: the position snaps to a bar or beat within 0.005 bars.
    const Case cases[] = { { 11.992, true, 3, 0 }, { 8.012, true, 2, 0 }, { 10.0, true, 2, 2 }, { 9.6, false, 0, 0 } };
    FakePlayHead fourFour;
    processor->setPlayHead(&fourFour);
    // Divided by four beats a bar, 11.992 is 2.998 bars and counts as bar 3, while 8.012 is 2.003
    // and counts as bar 2. The position 10.0 is 2.5 bars, which is beat 2 of bar 2. The position
    // 9.6 is 2.4 bars, 0.1 away from the nearest beat, so no jump follows.
    for (const auto& c : cases)
    {
        // Lowered by hand, so that a raised flag after the block belongs to this case and not to
        // an earlier jump.
        tab.restartPending = false;
        fourFour.ppq = c.ppq;
        // A play head with a signature of 4/4, since FakePlayHead reports 3/8 and would divide the
        // position into other bars. It does not set the playing flag, which makes it a stopped
        // host.
        struct : juce::AudioPlayHead
        {
            double ppq = 0.0;
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setPpqPosition(ppq);
                info.setTimeSignature(TimeSignature { 4, 4 });
                return info;
            }
        } host;
        host.ppq = c.ppq;
        processor->setPlayHead(&host);
        runBlock();
        EXPECT_EQ(tab.restartPending, c.jumps) << c.ppq;
        if (c.jumps)
        {
            EXPECT_EQ(tab.measureIndex, c.bar) << c.ppq;
            EXPECT_EQ(tab.beatIndex, c.beat) << c.ppq;
        }
        EXPECT_FALSE(params().isOn(tabPlay)) << "a stopped host does not start the tab";
        // The play head ends with this pass of the loop, so the processor must not keep its
        // address.
        processor->setPlayHead(nullptr);
    }

    // Without a play head the tab is moved to the song's start on every block and never started.
    tab.restartPending = false;
    runBlock();
    EXPECT_TRUE(tab.restartPending);
    EXPECT_EQ(tab.measureIndex, 0);
    EXPECT_FALSE(params().isOn(tabPlay));
}

TEST_F(ProcessorTest, HostLoopStopsTheTabOnlyWhenItFollowsTheHost)
{
    // The play switch shows whether the tab plays, and only a loaded tab plays.
    ASSERT_TRUE(processor->getControlModule().getTabPlayer().setSong(makeGuitarSong(4, 4)));
    processor->setPlayHead(&playHead);
    playHead.playing = true;
    for (const bool follows : { true, false })
    {
        params().setParameter(tabFollowsHost, follows ? 1.0f : 0.0f);
        params().setParameter(tabPlay, 1.0f);
        playHead.ppq = 8.0;
        runBlock();
        // The position falls from 8 to 4 while the host goes on playing, which is what a loop
        // looks like from inside a block. A tab that follows the host stops there; one that does
        // not plays on.
        playHead.ppq = 4.0;
        runBlock();
        EXPECT_EQ(params().isOn(tabPlay), !follows);
    }
}

TEST_F(ProcessorTest, EffectsAndAmpFollowEverySampleRateChange)
{
    EXPECT_EQ(params().fxModule->getSampleRate(), 48000.0f);
    EXPECT_EQ(params().ampModule->getSampleRate(), 48000.0f);
    processor->prepareToPlay(96000.0, blockSize);
    EXPECT_EQ(processor->getInstrument().sampleRate, 96000.0f);
    EXPECT_DOUBLE_EQ(params().sampleRateReciprocal, 1.0 / 96000.0);
    EXPECT_EQ(params().fxModule->getSampleRate(), 96000.0f);
    EXPECT_EQ(params().ampModule->getSampleRate(), 96000.0f);
    // No play head is attached, so the tempo is 120, or 2 quarter notes a second. No block has run
    // either: preparing has to work out the step, or the first block after a rate change would
    // still use the old one.
    EXPECT_DOUBLE_EQ(params().timing.ppqPerSample, 2.0 / 96000.0) << "clocks step at the new rate";
}

TEST(ProcessorIdleTest, ABlockOfAStoppedTrackCostsAFractionOfABlockWhileANoteRings)
{
    // Declared before the processor, so the library is destroyed after the processor that plays
    // from it.
    const zorvtest::SustainLibrary library;
    ASSERT_TRUE(library.made);
    Zorv3AudioProcessor processor;
    ASSERT_TRUE(zorvtest::loadedAndPrepared(processor, 48000.0, blockSize));
    juce::AudioBuffer<float> buffer(2, blockSize);
    // The median block of each stretch: a block the scheduler cut into on a loaded machine does not move it.
    const auto medianBlockSeconds = [&](double seconds, float& peak)
    {
        // The peak passed in also works as a switch: a negative one asks for a note in the first
        // block, and after that block it can no longer be negative. One second gives 187 blocks,
        // as 187.5 is cut down.
        std::vector<double> times;
        for (int b = 0; b < static_cast<int>(seconds * 48000.0 / blockSize); ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0 && peak < 0.0f)
                midi.addEvent(juce::MidiMessage::noteOn(1, 52, 0.8f), 0);
            buffer.clear();
            // The clock covers processBlock alone. Clearing the buffer and searching it for the
            // peak would add the same cost to both stretches and hide part of the difference.
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock(buffer, midi);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            peak = std::max(peak, buffer.getMagnitude(0, blockSize));
        }
        // A full sort is not needed: nth_element puts the middle time in its place, at index 93 of
        // 187.
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2];
    };
    float ringingPeak = -1.0f, settlingPeak = 0.0f, stoppedPeak = 0.0f;
    const double ringing = medianBlockSeconds(1.0, ringingPeak); // a held note
    juce::MidiBuffer release;
    release.addEvent(juce::MidiMessage::noteOff(1, 52), 0);
    processor.processBlock(buffer, release);
    // Its time is of no interest and is dropped. The stretch is there to let the release, the amp
    // and the effects fade out before the stopped track is measured.
    medianBlockSeconds(11.0, settlingPeak); // every tail dies away and the amp and effects rest
    const double stopped = medianBlockSeconds(1.0, stoppedPeak);
    ASSERT_GT(ringingPeak, 1.0e-3f) << "the note sounds";
    EXPECT_EQ(stoppedPeak, 0.0f) << "a stopped track is silent";
    // The limit is a ratio between two stretches on the same machine, so it holds on slow and fast
    // ones alike. The peaks checked before it prove that one stretch really sounded and the other
    // was silent.
    EXPECT_LT(stopped, 0.25 * ringing) << "a stopped track's block costs " << stopped * 1e6 << " us, a ringing one's "
                                       << ringing * 1e6 << " us";
}

TEST(ProcessorLifetimeTest, ConstructionOrderTracesAndProcessWideState)
{
    zorvtest::removeSettings();
    // This value belongs to the process and may have been set by a processor of an earlier test,
    // so it is put back to -1 before the first instance starts.
    NXLocalisedStrings::langType_ = -1;
    juce::StringPairArray keys;
    keys.set("Language", "Chinese");
    keys.set("PurgeAtStart", "1");
    keys.set("BufSize", "4096");
    zorvtest::writeSettings("info", keys);
    juce::StringPairArray instKeys;
    instKeys.set("SampleVersion", "7");
    zorvtest::writeSettings("inst", instKeys);

    ::testing::internal::CaptureStdout();
    // The settings are in place before this line, because construction reads them. Most checks
    // below compare with what was written: a buffer of 4096 and a sample version of 7.
    auto first = std::make_unique<Zorv3AudioProcessor>();
    auto firstTraces = ::testing::internal::GetCapturedStdout();
    // The first sample pool of the process starts the disk-streaming thread, which says so once.
    const std::string threadStart = "diskStreamCallback started\n";
    // rfind with position 0 tests whether the text starts with the line. It is there just when
    // this test's processor is the first of the process to need the sample pool.
    if (firstTraces.rfind(threadStart, 0) == 0)
        firstTraces.erase(0, threadStart.size());
    // The loading thread, started half-way through construction, may report the missing library
    // folder and the failed load before construction ends: its own traces, not construction's.
    const std::string loadingError = "Get Inst Dir Error\n";
    if (const auto at = firstTraces.find(loadingError); at != std::string::npos)
        firstTraces.erase(at, loadingError.size());
    // Erases from the start of the message through its line end. The length is the position of the
    // line break plus one, less the start.
    if (const auto at = firstTraces.find("Sample library not loaded"); at != std::string::npos)
        firstTraces.erase(at, firstTraces.find('\n', at) + 1 - at);
    EXPECT_EQ(firstTraces, "processor const\n");
    EXPECT_EQ(first->getThreadName(), "ZORV Loading Thread 1");
    EXPECT_EQ(NXUtility::instanceCount, 1);
    EXPECT_TRUE(NXUtility::hasInited);
    EXPECT_TRUE(NXSamplePool::purgeAtStart_);
    EXPECT_EQ(first->getInstrument().streamBufferSize, 4096);
    EXPECT_EQ(first->getInstrument().sampleVersion, 7);
    // The file said "Chinese" before, so the first instance has replaced it, and it has also added
    // its version. The second instance below must leave the language alone.
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "Language").toString(), "English");
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "Version").toString(), "3.2.0");
    EXPECT_EQ(NXDSHelper::insts_.size(), 1u);

    // The second instance neither writes the language again nor refills the shared table.
    NXProperty::setKey("info", "ZORV", "Language", "Chinese");
    // The text "true" is read as off, where "1" was read as on. The second instance therefore
    // turns the shared switch off again.
    NXProperty::setKey("info", "ZORV", "PurgeAtStart", "true");
    auto second = std::make_unique<Zorv3AudioProcessor>();
    EXPECT_EQ(second->getThreadName(), "ZORV Loading Thread 2");
    EXPECT_EQ(NXProperty::readKey("info", "ZORV", "Language").toString(), "Chinese");
    EXPECT_FALSE(NXSamplePool::purgeAtStart_) << "the newest instance's reading wins";

    ::testing::internal::CaptureStdout();
    // The instances go one after the other, the newer one first. The shared count and the table of
    // instances have to be back at nothing when the last one has gone.
    second.reset();
    first.reset();
    const auto traces = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(traces.find("processor dest"), std::string::npos);
    EXPECT_TRUE(NXDSHelper::insts_.empty());
    EXPECT_EQ(NXUtility::instanceCount, 0);

    // With the count back at zero the numbering starts over, so this third processor gets the
    // thread name of the first.
    auto third = std::make_unique<Zorv3AudioProcessor>();
    EXPECT_EQ(third->getThreadName(), "ZORV Loading Thread 1");
    third.reset();
    zorvtest::removeSettings();
}

TEST(ProcessorLifetimeTest, WithoutDefaultPresetTheDefaultSetIsLoaded)
{
    auto processor = std::make_unique<Zorv3AudioProcessor>();
    processor->waitUntilLoaded();
    // The name of the default set is the sign that it was loaded. The test depends on no default
    // preset lying in the presets folder, so the tests that put one there delete it again.
    EXPECT_EQ(processor->getInstrument().name, "ZORVNk");
}

TEST(ProcessorLifetimeTest, TheRiffInUseIsTheRiffListsCurrentRecordFromTheStart)
{
    const auto riffFile = juce::File(LocalAppInfo::getInstance().getRiffPath()).getChildFile("Default.griff");
    ASSERT_TRUE(riffFile.getParentDirectory().createDirectory());
    // The riff has to be on disk before the processor is built, because it is picked up during
    // loading.
    ASSERT_TRUE(riffFile.replaceWithText("<Riff Author=\"Ann\" Measures=\"1\" Tempo=\"100\"/>"));
    auto processor = std::make_unique<Zorv3AudioProcessor>();
    processor->waitUntilLoaded();
    const auto& riffs = *processor->getParameterList().riffManager;
    EXPECT_GE(riffs.getCurrentIndex(), 0);
    EXPECT_EQ(riffs.getCurrentPresetInfo().name, "Default");
    // The processor is destroyed before its riff file is deleted, and the deletion keeps this riff
    // out of the start-up of later tests.
    processor.reset();
    riffFile.deleteFile();
}

TEST(ProcessorLifetimeTest, ADefaultPresetCutShortIsRefusedWithAReasonAndTheDefaultSetPlays)
{
    const auto preset = juce::File(LocalAppInfo::getInstance().getPresetsPath()).getChildFile("Default.zorvstate");
    ASSERT_TRUE(preset.getParentDirectory().createDirectory());
    // The text breaks off inside an attribute value, as a write interrupted half-way would leave
    // it. It can be opened and read but does not parse.
    ASSERT_TRUE(preset.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<QEF_STATE Name=\"Defau"));
    auto processor = std::make_unique<Zorv3AudioProcessor>();
    processor->waitUntilLoaded();
    EXPECT_EQ(processor->getInstrument().name, "ZORVNk") << "an empty state would leave no set: silence";
    const auto& error = processor->getParameterList().getGlobalPresetManager().getLoadError();
    EXPECT_TRUE(error.contains("damaged")) << error;
    processor.reset();
    // Deleted so that later processors start without a default preset again.
    preset.deleteFile();
}

TEST_F(ProcessorTest, TabFollowsTheHostToMeasuresAndBeatsOfTheSong)
{
    auto& tab = processor->getControlModule().getTabPlayer();
    ASSERT_TRUE(tab.setSong(makeGuitarSong(6, 4)));
    params().setParameter(tabFollowsHost, 1.0f);
    struct : juce::AudioPlayHead
    {
        double ppq = 0.0;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setPpqPosition(ppq);
            info.setTimeSignature(TimeSignature { 4, 4 });
            return info;
        }
    } host;
    processor->setPlayHead(&host);
    struct Case
    {
        double ppq;
        bool jumps;
        int bar, beat;
    };
    // At four quarters a bar, 16 is the start of bar 4 and 17 is 4.25 bars, which is beat 1 of
    // that bar. The position 17.5 is 4.375 bars, half-way between two beats, and causes no jump.
    for (const Case& c : { Case { 16.0, true, 4, 0 }, Case { 17.0, true, 4, 1 }, Case { 17.5, false, 0, 0 } })
    {
        tab.restartPending = false;
        host.ppq = c.ppq;
        runBlock();
        EXPECT_EQ(tab.restartPending, c.jumps) << c.ppq;
        if (c.jumps)
        {
            EXPECT_EQ(tab.measureIndex, c.bar) << c.ppq;
            EXPECT_EQ(tab.beatIndex, c.beat) << c.ppq;
        }
    }
    // The play head is a local of this test, while the processor lives on into TearDown, so it is
    // detached first.
    processor->setPlayHead(nullptr);
}

TEST_F(ProcessorTest, AStateRestoredWhileTheTabPlaysLoadsItsTabOnceThePlayerStops)
{
    // Two one-bar songs, told apart by their titles.
    const auto writeTab = [](const juce::String& title)
    {
        // Writes a real tab file, one measure of four beats with one note each, because restoring
        // goes through the path in the state and reads the file from disk.
        gpfixture::Song song;
        song.title = title;
        gpfixture::Measure bar;
        bar.numerator = bar.denominator = 4;
        bar.beats.assign(4, gpfixture::Beat { 0, false, 0, { { 1, 2, false } } });
        song.measures = { bar };
        const auto file = zorvtest::makerFolder().getChildFile("restore").getChildFile(title + ".gp3");
        file.getParentDirectory().createDirectory();
        const auto bytes = gpfixture::write(song);
        file.replaceWithData(bytes.data(), bytes.size());
        return file;
    };
    const auto playing = writeTab("playing"), restored = writeTab("restored");
    auto& tab = processor->getControlModule().getTabPlayer();
    // The title read from the file carries one extra character in front, which is dropped before
    // comparing.
    const auto title = [&tab] { return tab.getSong().title.substring(1); };
    const auto restore = [this](const juce::File& file)
    {
        // The state contains just the tab's path, so nothing else in it can influence what the
        // player does.
        const auto state =
            juce::parseXML("<QEF_STATE><Tab-Path Value=\"" + file.getFullPathName() + "\"/></QEF_STATE>");
        params().loadState(*state);
    };

    // The tab is stopped at this point, so the song is there as soon as the state has been loaded,
    // without a GUI update.
    restore(playing);
    ASSERT_EQ(title(), "playing");
    params().setParameter(tabPlay, 1.0f);
    // A block has to run with the switch on, so that the player is really playing when the next
    // state arrives.
    runBlock();
    ASSERT_TRUE(params().isOn(tabPlay));

    restore(restored);
    // The GUI update is where a waiting path is picked up. Calling it while the tab plays shows
    // that it leaves the song in place and keeps the path waiting.
    processor->getController().processGuiUpdate();
    EXPECT_EQ(title(), "playing") << "the playing song is not swapped under the player";
    EXPECT_EQ(params().tabPath, playing.getFullPathName());
    EXPECT_EQ(params().saveState()->getChildByName("Tab-Path")->getStringAttribute("Value"), restored.getFullPathName())
        << "a session saved now keeps the tab its state named";

    params().setParameter(tabPlay, 0.0f);
    // The switch alone is not enough: the player stops within a block, and only then may the
    // update below load the waiting tab.
    runBlock();
    ASSERT_FALSE(params().isOn(tabPlay));
    processor->getController().processGuiUpdate();
    EXPECT_EQ(title(), "restored");
    EXPECT_EQ(params().tabPath, restored.getFullPathName());
    EXPECT_TRUE(params().getPendingTabPath().isEmpty());

    // A restore while stopped loads at once and drops a path still waiting.
    params().setParameter(tabPlay, 1.0f);
    runBlock();
    // Leaves "restored" waiting, since the tab is playing again. If the next restore did not drop
    // that path, the last GUI update would load it over "playing".
    restore(restored);
    params().setParameter(tabPlay, 0.0f);
    runBlock();
    restore(playing);
    EXPECT_EQ(title(), "playing");
    processor->getController().processGuiUpdate();
    EXPECT_EQ(title(), "playing");
}

TEST_F(ProcessorTest, StatesRestoredAndPresetsLoadedWhileAudioRunsSuspendTheBlocksOfEachLoad)
{
    // A host's restore and its audio thread, as a wrapper runs them: every block under the callback
    // lock. The restores rewrite the riff, patterns, chords and tunings the blocks read; under the
    // thread sanitizer nothing they share may race.
    std::vector<juce::MemoryBlock> states(2);
    processor->getStateInformation(states[0]);
    params().setParameter(tabPlay, 0.0f);
    // A fixed seed makes each run use the same 60 changes, so a failure can be repeated.
    juce::Random random(7);
    for (int i = 0; i < 60; ++i)
    {
        const int id = random.nextInt(NXParameterList::numHostParameters);
        processor->getParameters()[id]->setValueNotifyingHost(random.nextFloat());
    }
    processor->getStateInformation(states[1]);
    // The editor's preset load takes the same road from the message thread.
    const auto preset = zorvtest::makerFolder().getChildFile("restores").getChildFile("Random.preset");
    preset.getParentDirectory().createDirectory();
    // Saves the state with the random values as a preset, before the audio thread starts. A
    // failure here can still leave the test without a running thread behind it.
    ASSERT_TRUE(processor->saveStateToFile(preset.getFullPathName()));
    processor->setPlayHead(&playHead);
    playHead.playing = true;

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio = playNotesUntil(done, blocks);
    // Of the 20 passes, those with k = 4, 9, 14 and 19 load the preset file and the other 16
    // restore a state in memory. The checks up to the join are EXPECTs: an ASSERT would return
    // with the thread still joinable, and its destructor would end the program.
    for (int k = 0; k < 20; ++k)
    {
        const auto& state = states[static_cast<size_t>(k % 2)];
        if (k % 5 == 4)
            EXPECT_TRUE(processor->loadStateFromFile(preset.getFullPathName()));
        else
            processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        EXPECT_FALSE(processor->isSuspended()) << "a restore leaves processing as it found it";
    }
    // The restores may be over before the audio thread has done much, so the test waits until at
    // least 50 blocks have been counted.
    while (blocks.load() < 50)
        std::this_thread::yield();
    done = true;
    audio.join();

    // A host that had suspended processing itself still finds it suspended.
    processor->suspendProcessing(true);
    // A restore suspends processing for its own duration and then has to return to the earlier
    // setting, instead of simply switching processing back on.
    processor->setStateInformation(states[0].getData(), static_cast<int>(states[0].getSize()));
    EXPECT_TRUE(processor->isSuspended());
    processor->suspendProcessing(false);
}

TEST_F(ProcessorTest, SequencerAndTuningChangesFromTheEditorWhileAudioRunsTakeEffectAtTheNextBlock)
{
    // The sequencer's clock and the strings' tuning are the audio thread's: a change the editor
    // makes while audio runs reaches them at the start of the next block, with the last value set.
    namespace id = QOMParamId;
    processor->setParameterFromGUI(id::sequencerSync, 1.0f);
    // The block runs on a thread of its own and is joined at once. The change and the block thus
    // belong to different threads, as in a host, but their order is fixed.
    const auto blockOnAnotherThread = [this] { std::thread([this] { runBlock(); }).join(); };
    blockOnAnotherThread();
    const auto& control = processor->getControlModule();
    const int open = control.openStringNotes[0];
    const int quantize = params().sequencer->quantize;
    // Two changes before one block: just the last, -2, may show afterwards. Adding both up would
    // give -1.
    processor->setParameterFromGUI(id::firstStringTuning, 1.0f);
    processor->setParameterFromGUI(id::firstStringTuning, -2.0f);
    // Picks a value that differs from the present one, so that the change cannot go unnoticed.
    processor->setParameterFromGUI(id::sequencerQuantize, static_cast<float>(quantize == 0 ? 2 : 0));
    const int hand = params().position;
    ASSERT_LE(hand, 7);
    processor->setParameterFromGUI(id::capo, 1.0f);
    // The capo goes to 1 and then to 3 before a block runs. The hand has to move by 3 in all;
    // moving by the last step alone would give 2.
    processor->setParameterFromGUI(id::capo, 3.0f);
    EXPECT_EQ(control.openStringNotes[0], open) << "nothing moves inside a block";
    EXPECT_EQ(params().sequencer->quantize, quantize);
    EXPECT_EQ(params().position, hand);
    blockOnAnotherThread();
    EXPECT_EQ(control.openStringNotes[0], QOMLocalCtrlModule::GB_OPEN_STRING_NOTES[0] - 2);
    EXPECT_EQ(params().sequencer->quantize, quantize == 0 ? 2 : 0);
    EXPECT_EQ(params().position, hand + 3) << "the hand moves with the capo by the whole difference";
}

TEST_F(ProcessorTest, EditorChangesWhileAudioRunsShareNothingUnsynchronisedWithTheAudioThread)
{
    // Random single changes of every host parameter from the editor's thread while a host's audio
    // thread plays notes (under the thread sanitizer nothing may race).
    processor->setPlayHead(&playHead);
    playHead.playing = true;
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio = playNotesUntil(done, blocks);
    juce::Random random(5);
    for (int i = 0; i < 3000; ++i)
    {
        const int id = random.nextInt(NXParameterList::numHostParameters);
        // A random value from 0 to 1 is spread over the parameter's own range first, because this
        // call takes plain values and not normalised ones.
        processor->setParameterFromGUI(id, params().params[static_cast<size_t>(id)]->deNormalize(random.nextFloat()));
        // The pauses stretch the 3000 changes over at least 150 ms, or about 28 blocks' worth of
        // audio, so that they meet the audio thread at many different points.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    done = true;
    audio.join();
}

TEST_F(ProcessorTest, AnOfflineRenderPlacesResponseChangesAtTheBlockThatAskedForThem)
{
    // Offline, a new cabinet or reverb response plays from the block whose parameter change asked
    // for it, however long the worker takes: two exports of one song sound the same.
    processor->setNonRealtime(true);
    auto& cabinet = params().ampModule->micChannel1_.cabinet.response();
    auto& reverb = params().fxModule->reverb;
    params().setParameter(QOMParamId::ampEnabled, 1.0f);
    params().setParameter(QOMParamId::fxOn, 1.0f);
    params().setParameter(QOMParamId::reverbOn, 1.0f);
    // Rounded up to whole blocks: a crossfade of 50 ms is 2400 samples or 9.375 blocks, so 10
    // blocks are needed for it to end.
    const int crossfadeBlocks =
        static_cast<int>(std::ceil(ConvolutionProcessor::crossfadeSeconds * 48000.0 / blockSize));
    for (int b = 0; b <= crossfadeBlocks; ++b) // whatever switching the amp on asked for has played
        runBlock();

    params().setParameter(QOMParamId::cabinetTypeIndex, 3.0f);
    // Noted before the type is changed. A different engine after a single block shows that the new
    // response was taken up in that very block.
    const int reverbEngine = reverb.getPlayingEngine();
    params().setParameter(QOMParamId::reverbType, 0.0f);
    runBlock();
    EXPECT_NE(reverb.getPlayingEngine(), reverbEngine) << "the reverb's new response plays at once";
    // The block above has already begun the cabinet's crossfade, and these blocks carry it to its
    // end. The response counts as loaded after that.
    for (int b = 0; b < crossfadeBlocks; ++b)
        runBlock();
    EXPECT_TRUE(cabinet.isRequestLoaded()) << "the cabinet's crossfade ends 50 ms after the block that asked";
}

// An LV2 host destroys an instance on a thread of its own while the framework's message thread runs
// the processor's timers (the window's and the host's reports). They stop before any member goes,
// and the destruction neither waits forever for that thread nor races it (ThreadSanitizer).
TEST(ProcessorLifetime, AnLv2InstanceDestroyedOffTheMessageThreadStopsItsTimersFirst)
{
    // The wrapper type is one value for the whole process. The setter makes this instance believe
    // it runs as LV2 and puts the old value back when the test ends.
    const juce::ScopedValueSetter<juce::AudioProcessor::WrapperType> asLv2(
        juce::PluginHostType::jucePlugInClientCurrentWrapperType, juce::AudioProcessor::wrapperType_LV2);
    auto processor = std::make_unique<Zorv3AudioProcessor>();
    processor->waitUntilLoaded();
    std::atomic<bool> destroyed { false };
    std::thread host(
        [&]
        {
            // While this thread sleeps, the loop below pumps messages, so the timers have been
            // running when the destruction begins. From then on the test's own thread does not
            // touch the processor.
            juce::Thread::sleep(150); // the timers have run on the message thread
            processor.reset();
            destroyed = true;
        });
    // Twenty seconds bound the wait, so a destruction that gets stuck is reported by the check
    // below the loop.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (!destroyed && juce::Time::getMillisecondCounter() < deadline)
    {
        // The test's thread plays the framework's message thread. It has to go on delivering
        // messages, since the destruction may need an answer from it before it can finish.
        zorvtest::pumpMessages();
        juce::Thread::sleep(1);
    }
    EXPECT_TRUE(destroyed) << "destroying waited for the message thread";
    host.join();
}
