// The disk-streaming thread as the platform layer starts it: the real thread, its semaphore with a
// ceiling, and streaming voices over temporary packed files. A recording layer wraps the platform's
// own (POSIX here, Win32 in the Windows test program) to see what the thread asks of the platform
// and to refuse it what a failing system would.
#include "FakeHost.h"
#include "VoiceTestRig.h"
#include "engine/NXDSHelper.h"
#include "engine/NXDSVoice.h"
#include "engine/NXSample.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using zorvtest::FakeHost;
using zorvtest::SampleSetSpec;

namespace
{
constexpr int halfFrames = 1024;

/** Waits (polling) until done() holds; false after ten seconds, so a broken thread fails the test
    instead of hanging it. */
template <typename Done> bool eventually(Done done)
{
    // A steady clock is used because wall-clock adjustments could shorten or stretch the ten
    // seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Forwards to the platform's semaphore and keeps a count of wake-ups released but not yet taken.
// That count, the waiting flag and the helper's own pending flag together let a test tell a thread
// that sleeps from one that has merely not run yet.
class RecordingSemaphore final : public NXWakeSemaphore
{
public:
    explicit RecordingSemaphore(std::unique_ptr<NXWakeSemaphore> wrapped) : inner(std::move(wrapped)) {}

    bool release() noexcept override
    {
        ++outstanding; // counted first, so that a taker never sees it below zero
        if (inner->release())
            return true;
        // A release the semaphore refuses, for instance at its ceiling, must not stay in the
        // count, or idle() would never hold again.
        --outstanding;
        return false;
    }
    void wait() noexcept override
    {
        // The flag is cleared before the count drops. The other way round, idle() could see
        // waiting still true and a count of zero just after the thread had woken for work.
        waiting = true;
        inner->wait();
        waiting = false;
        --outstanding;
    }
    bool tryWait() noexcept override
    {
        // Nothing was taken when this fails, so the count stays as it is.
        if (!inner->tryWait())
            return false;
        --outstanding;
        return true;
    }

    /** The thread sleeps with nothing left to do. */
    bool idle() const { return waiting && outstanding == 0 && !NXDSHelper::wakePending_; }

private:
    std::unique_ptr<NXWakeSemaphore> inner;
    std::atomic<int> outstanding { 0 };
    std::atomic<bool> waiting { false };
};

// Passes join() on and counts it. It holds a reference to the layer's counter, so the layer must
// outlive every thread started through it.
class RecordingThread final : public NXStreamThread
{
public:
    RecordingThread(std::unique_ptr<NXStreamThread> wrapped, std::atomic<int>& joinCount)
        : inner(std::move(wrapped)), joins(joinCount)
    {
    }
    void join() override
    {
        // Counted only after the inner join has returned, so a count of one means that the thread
        // has really ended.
        inner->join();
        ++joins;
    }

private:
    std::unique_ptr<NXStreamThread> inner;
    std::atomic<int>& joins;
};

// Hands out wrapped semaphores and threads, or nullptr when told to refuse. Calls are counted
// before the refusal, so the counters show what was asked for, not what was granted.
class RecordingLayer final : public NXStreamThreadLayer
{
public:
    std::unique_ptr<NXWakeSemaphore> createSemaphore(int maxWakeUps) override
    {
        ++semaphores;
        ceiling = maxWakeUps;
        if (refuseSemaphore)
            return nullptr;
        auto made = std::make_unique<RecordingSemaphore>(platform.createSemaphore(maxWakeUps));
        // Ownership goes to the caller and only a plain pointer stays here, valid for as long as
        // the caller keeps the semaphore.
        semaphore = made.get();
        return made;
    }
    std::unique_ptr<NXStreamThread> startThread(Routine routine) override
    {
        ++threads;
        if (refuseThread)
            return nullptr;
        return std::make_unique<RecordingThread>(platform.startThread(routine), joins);
    }
    void raiseOpenFileLimit(int files) override { platform.raiseOpenFileLimit(files); }

    bool refuseSemaphore = false;
    bool refuseThread = false;
    std::atomic<int> semaphores { 0 };
    std::atomic<int> threads { 0 };
    std::atomic<int> joins { 0 };
    int ceiling = 0;
    RecordingSemaphore* semaphore = nullptr;

private:
    NXStreamThreadLayer& platform = NXStreamThreadLayer::forThisPlatform();
};

/** Replaces the process's disk thread with one started through a recording layer for the test, and
    puts the platform's own back afterwards. */
class DiskStreamThreadTest : public ::testing::Test
{
protected:
    DiskStreamThreadTest() : rig(12, true, halfFrames)
    {
        NXSamplePool::getInstance(); // the process's thread runs from here on
        // A start while a thread is running succeeds without starting another, so the process's
        // own thread has to go before a test can start one through its layer.
        NXDSHelper::stopDiskThread();
        // A nearly zero attack and a huge decay hold the envelope practically flat, so rendered
        // frames can be compared with fixture values.
        flat.attackTime = 1.0e-7f;
        flat.decayTime = 1.0e6f;
        flat.releaseTime = 0.01f;
        flat.fastReleaseTime = 0.05f;
        config.velocity = 127.0f;
        NXDSHelper::addInstrument(&rig.instrument);
    }

    ~DiskStreamThreadTest() override
    {
        NXDSHelper::removeInstrument(&rig.instrument);
        rig.instrument.voiceModule.stopAllVoices();
        NXDSHelper::isSuspended_ = false;
        // The thread may still be using the layer's semaphore and join counter. It has to end
        // here, in the destructor's body, because the layer is destroyed right after it.
        NXDSHelper::stopDiskThread();
        NXDSHelper::startDiskThread();
    }

    void load(int frames)
    {
        SampleSetSpec spec;
        // One of everything gives a set whose single sample is the one looked up below.
        spec.groups = spec.notes = spec.layers = spec.cycles = 1;
        spec.frames = frames;
        rig.load(spec);
        sample = NXSamplePool::getInstance()->getSample("ZORVNk", "Group6", 40, 0, 0);
        // A failed ASSERT returns from the function it stands in, so load() has to stay void.
        ASSERT_NE(sample, nullptr);
    }

    NXDSVoice& voice(int index) { return *dynamic_cast<NXDSVoice*>(rig.instrument.voiceModule.getVoice(index)); }
    bool start(int index) { return voice(index).prepare(sample, config, flat, 0, 0); }

    // Needs an earlier successful start through this fixture's layer, as layer.semaphore is null
    // until then.
    bool idle()
    {
        return eventually([&] { return layer.semaphore->idle(); });
    }

    // Declared before the rig and therefore destroyed after it.
    RecordingLayer layer;
    zorvtest::VoiceTestRig rig;
    NXSample* sample = nullptr;
    NXEnvelopeConfig flat;
    NXVoice::VoiceConfig config;
};
} // namespace

TEST_F(DiskStreamThreadTest, OneThreadAndOneSemaphoreOfTenWakeUpsHoweverManyStartAtOnce)
{
    std::vector<std::thread> starters;
    std::atomic<int> started { 0 };
    // Every caller gets true, whether its call started the thread or found it running, so eight
    // successes go with one thread.
    for (int i = 0; i < 8; ++i)
        starters.emplace_back([&] { started += NXDSHelper::startDiskThread(layer) ? 1 : 0; });
    // Joining first also makes the plain int ceiling, written on one of these threads, readable
    // here without a race.
    for (auto& starter : starters)
        starter.join();
    EXPECT_EQ(started.load(), 8);
    EXPECT_EQ(layer.threads.load(), 1);
    EXPECT_EQ(layer.semaphores.load(), 1);
    EXPECT_EQ(layer.ceiling, 10);
    EXPECT_TRUE(NXDSHelper::isRunning());
}

TEST_F(DiskStreamThreadTest, StoppingWakesTheThreadAndJoinsItBeforeReturning)
{
    ASSERT_TRUE(NXDSHelper::startDiskThread(layer));
    // Waiting for idle makes sure the thread is blocked in wait(), so the stop has to wake it
    // before it can join.
    ASSERT_TRUE(idle());
    NXDSHelper::stopDiskThread();
    EXPECT_EQ(layer.joins.load(), 1);
    EXPECT_FALSE(NXDSHelper::isRunning());
    NXDSHelper::stopDiskThread(); // a second stop finds nothing to do
    EXPECT_EQ(layer.joins.load(), 1);
}

TEST_F(DiskStreamThreadTest, ARefusedSemaphoreOrThreadIsReportedAndLeavesNoThreadToSpin)
{
    load(12000);
    FakeHost offline(true);
    rig.instrument.extAPI = &offline;
    for (const bool refuseSemaphore : { true, false })
    {
        SCOPED_TRACE(refuseSemaphore ? "no semaphore" : "no thread");
        // Made afresh for each round so that its counters start at zero. It may go at the end of
        // the round because no thread was started through it.
        RecordingLayer refusing;
        refusing.refuseSemaphore = refuseSemaphore;
        refusing.refuseThread = !refuseSemaphore;
        EXPECT_FALSE(NXDSHelper::startDiskThread(refusing));
        EXPECT_FALSE(NXDSHelper::isRunning());
        // The semaphore is asked for first. When it is refused startThread() is not called at all,
        // and when the thread is refused the one attempt is still counted.
        EXPECT_EQ(refusing.threads.load(), refuseSemaphore ? 0 : 1) << "no thread without a semaphore";

        // With nobody to load its halves, an offline voice plays its head and then silence
        // instead of waiting forever.
        ASSERT_TRUE(start(0));
        // Frame 1023 still comes from the head, while frame 2999 lies beyond it, where only the
        // disk thread could have supplied data.
        const auto out = rig.playVoice(0, 3000);
        EXPECT_EQ(out[1023], zorvtest::fixtureValue(0, 1023, 0));
        EXPECT_EQ(out[2999], 0.0f);
        // Frees voice 0 for the next round.
        voice(0).reset();
    }
    // A later start with a working system runs the thread.
    EXPECT_TRUE(NXDSHelper::startDiskThread(layer));
    EXPECT_TRUE(NXDSHelper::isRunning());
}

TEST_F(DiskStreamThreadTest, AnOfflineWaitForAPassEndsWithThePassItWokeNotAtItsTimeout)
{
    ASSERT_TRUE(NXDSHelper::startDiskThread(layer));
    ASSERT_TRUE(idle()) << "the thread sleeps on its semaphore";
    // Read while the thread is idle, so a pass already under way cannot raise the count by itself.
    const uint64_t seen = NXDSHelper::passesEnded();
    const auto asked = std::chrono::steady_clock::now();
    // The timeout is twice the ten seconds allowed below, so a wait that merely ran out would fail
    // the elapsed-time check.
    NXDSHelper::awaitPassAfter(seen, std::chrono::seconds(20));
    EXPECT_GT(NXDSHelper::passesEnded(), seen) << "the wait woke the thread for a pass";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10)) << "and the pass's end woke the wait";
}

TEST_F(DiskStreamThreadTest, TwelveRequestsPostedFasterThanTheThreadRunsAreAllServed)
{
    load(20000);
    ASSERT_TRUE(NXDSHelper::startDiskThread(layer));
    ASSERT_TRUE(idle());
    int accepted = 0;
    {
        // The thread cannot run a pass meanwhile: every request and wake-up piles up.
        std::lock_guard<NXRecursiveMutex> stalled(NXDSHelper::dsThreadLock_);
        for (int v = 0; v < 12; ++v)
            ASSERT_TRUE(start(v)) << "voice " << v;
        // These twelve come on top of any wake-ups the starts posted, so the ceiling is reached
        // and some are refused.
        for (int i = 0; i < 12; ++i)
            accepted += NXDSHelper::diskEvent_.load()->release() ? 1 : 0;
    }
    EXPECT_LE(accepted, 10) << "the semaphore keeps at most ten wake-ups";
    EXPECT_TRUE(eventually(
        [&]
        {
            // Fewer wake-ups than voices can be held, so this completes only if a pass serves
            // every waiting voice rather than one per wake-up. Two loaded windows are a voice's
            // two halves.
            for (int v = 0; v < 12; ++v)
                if (voice(v).getLoadedWindows() < 2)
                    return false;
            return true;
        }))
        << "every voice got both its halves";
    EXPECT_TRUE(idle()) << "and the thread went back to sleep";
}

TEST_F(DiskStreamThreadTest, WhileSuspendedWakesServeNothingAndTheFirstWakeAfterServesEveryone)
{
    load(20000);
    ASSERT_TRUE(NXDSHelper::startDiskThread(layer));
    // Set before the voices start, so that their requests already fall into the suspension.
    NXDSHelper::isSuspended_ = true;
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(start(1));
    // Without this the zero counts below could simply mean that the thread had not run yet.
    ASSERT_TRUE(idle()) << "the wake-ups were taken";
    EXPECT_EQ(voice(0).getLoadedWindows(), 0u);
    EXPECT_EQ(voice(1).getLoadedWindows(), 0u);

    NXDSHelper::isSuspended_ = false;
    // One signal has to be enough for both voices, as their own wake-ups were used up during the
    // suspension.
    NXDSHelper::signal();
    EXPECT_TRUE(eventually([&] { return voice(0).getLoadedWindows() == 2 && voice(1).getLoadedWindows() == 2; }));
}

TEST_F(DiskStreamThreadTest, APackedFileTwoVoicesStreamFromClosesWithThePassAfterTheLastOneEnds)
{
    load(20000);
    NXDBFile& file = *sample->reader.getFile();
    ASSERT_FALSE(file.isOpen()) << "loading leaves the file closed";
    ASSERT_TRUE(NXDSHelper::startDiskThread(layer));
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(start(1));
    // Once both voices have their halves, the pass has opened the file. The open count stays at
    // one although two voices read from it.
    ASSERT_TRUE(eventually([&] { return voice(0).getLoadedWindows() == 2 && voice(1).getLoadedWindows() == 2; }));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.getOpenCount(), 1) << "one use for all voices of the pass";

    voice(0).reset();
    // Lets any pass woken by the reset finish before the file is looked at.
    ASSERT_TRUE(idle());
    EXPECT_TRUE(file.isOpen()) << "the other voice still streams from it";

    voice(1).reset();
    ASSERT_TRUE(idle());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.getOpenCount(), 0);
}

TEST(DiskStreamThreadPoolTest, InstancesAskingAtOnceShareOnePoolWithItsThreadRunning)
{
    std::vector<NXSamplePool*> pools(8, nullptr);
    std::vector<std::thread> instances;
    // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
    // needed.
    for (auto& pool : pools)
        instances.emplace_back([&pool] { pool = NXSamplePool::getInstance(); });
    for (auto& instance : instances)
        instance.join();
    for (auto* pool : pools)
        EXPECT_EQ(pool, pools[0]);
    EXPECT_TRUE(NXDSHelper::isRunning());
}

namespace
{
/** Registered before the pool exists, so it runs after the pool's destruction at exit. */
void reportThreadAtExit()
{
    // Written to stderr because that is the stream a death test matches its pattern against.
    std::fputs(NXDSHelper::isRunning() ? "disk thread still running\n" : "disk thread joined\n", stderr);
    // _Exit() need not flush streams, so the message is flushed by hand.
    std::fflush(stderr);
    // Ends the process from within the exit handler with a status of its own: 0 once the thread is
    // joined, 1 if it still runs. Returning would leave the status given to exit().
    std::_Exit(NXDSHelper::isRunning() ? 1 : 0);
}
} // namespace

TEST(DiskStreamThreadPoolTest, TheThreadIsJoinedWhenTheProcessEnds)
{
    // A fresh process: the pool is built there, and ended by the process's exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary again for the child, so no pool from earlier tests
    // exists there. Status 2 marks a thread that never started, as distinct from 1 for one that
    // was not joined.
    EXPECT_EXIT(
        {
            std::atexit(reportThreadAtExit);
            NXSamplePool::getInstance();
            if (!NXDSHelper::isRunning())
                std::_Exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "disk thread joined");
}
