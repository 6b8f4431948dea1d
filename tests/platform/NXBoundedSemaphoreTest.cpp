/*
 * Exercises a semaphore with a ceiling, first on one thread and then with four releasing threads
 * against one waiter, and a thread layer that starts a routine at a raised priority. At the
 * ceiling release() returns false and stores nothing. The threaded test therefore repeats a
 * refused release until it is taken, so that accepted releases match the waits one for one. The
 * priority test compares nice values read on the starting and on the started thread.
 */
#include "platform/NXBoundedSemaphore.h"
#include "platform/NXPosixStreamThreadLayer.h"
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
int ownNiceValue()
{
    // Linux keeps a nice value per thread, so the kernel's thread id is used here, not the process
    // id.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}
} // namespace

TEST(NXBoundedSemaphoreTest, KeepsTenWakeUpsAndDropsEveryReleaseBeyondThem)
{
    NXBoundedSemaphore semaphore(10);
    ASSERT_TRUE(semaphore.isValid());
    EXPECT_FALSE(semaphore.tryWait());
    int accepted = 0;
    for (int i = 0; i < 12; ++i)
        accepted += semaphore.release() ? 1 : 0;
    // The releases for i = 0 to 9 are accepted, those for 10 and 11 refused.
    EXPECT_EQ(accepted, 10);

    EXPECT_TRUE(semaphore.tryWait());
    EXPECT_TRUE(semaphore.release()) << "a wake-up taken makes room for one";
    EXPECT_FALSE(semaphore.release());
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(semaphore.tryWait()) << "wake-up " << i;
    EXPECT_FALSE(semaphore.tryWait());
}

TEST(NXBoundedSemaphoreTest, AWaiterPassesOncePerReleaseFromAnyNumberOfThreads)
{
    NXBoundedSemaphore semaphore(10);
    std::atomic<int> passes { 0 };
    constexpr int releases = 2000;
    std::thread waiter(
        [&]
        {
            for (int i = 0; i < releases; ++i)
            {
                semaphore.wait();
                ++passes;
            }
        });
    std::thread releasers[4];
    // Counts claims, not accepted releases: claiming first holds the four threads to exactly 2000
    // releases between them, which the waiter's 2000 waits use up.
    std::atomic<int> claimed { 0 };
    for (auto& releaser : releasers)
        releaser = std::thread(
            [&]
            {
                // Each thread claims a release, then repeats it until taken: a drop at the ceiling is
                // retried, as a voice's next request would be.
                for (int n = claimed.load(); n < releases; n = claimed.load())
                    if (claimed.compare_exchange_weak(n, n + 1))
                        while (!semaphore.release())
                            std::this_thread::yield();
            });
    for (auto& releaser : releasers)
        releaser.join();
    waiter.join();
    EXPECT_EQ(passes.load(), releases);
    EXPECT_FALSE(semaphore.tryWait());
}

TEST(NXPosixStreamThreadLayerTest, TheThreadRunsItsRoutineAtTheHighestPriorityItMayTake)
{
    NXPosixStreamThreadLayer layer;
    // The routine captures nothing and reports through statics. A repeated run in the same process
    // would find them already set, hence the reset of runs.
    static std::atomic<int> runs { 0 };
    static std::atomic<int> niceValue { 0 };
    runs = 0;
    const int starterNice = ownNiceValue();
    auto thread = layer.startThread(
        [](void* argument) -> void*
        {
            EXPECT_EQ(argument, nullptr);
            niceValue = ownNiceValue();
            ++runs;
            return nullptr;
        });
    ASSERT_NE(thread, nullptr);
    thread->join();
    EXPECT_EQ(runs.load(), 1);
    // Two steps up where the system grants it; where it refuses, the thread runs all the same.
    EXPECT_TRUE(niceValue == starterNice - 2 || niceValue == starterNice) << niceValue << " from " << starterNice;
    thread->join(); // joining again is harmless
}
