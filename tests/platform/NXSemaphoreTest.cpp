/*
 * Checks that a semaphore stores signals sent before anyone waits, and that a waiting thread gets
 * through once for each signal.
 */
#include "platform/NXSemaphore.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(NXSemaphoreTest, KeepsEverySignalSentWhileNobodyWaits)
{
    NXSemaphore semaphore;
    EXPECT_FALSE(semaphore.tryWait());
    for (int i = 0; i < 3; ++i)
        semaphore.signal();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(semaphore.tryWait()) << "signal " << i;
    EXPECT_FALSE(semaphore.tryWait());
}

TEST(NXSemaphoreTest, AWaitingThreadPassesOncePerSignal)
{
    NXSemaphore semaphore, passed;
    std::atomic<int> passes { 0 };
    std::thread waiter(
        [&]
        {
            for (int i = 0; i < 2; ++i)
            {
                semaphore.wait();
                ++passes;
                passed.signal();
            }
        });
    semaphore.signal();
    // The second semaphore answers each pass: once it lets this thread on, passes has been raised,
    // and the waiter needs another signal to go further.
    passed.wait();
    EXPECT_EQ(passes.load(), 1);
    semaphore.signal();
    passed.wait();
    waiter.join();
    EXPECT_EQ(passes.load(), 2);
    EXPECT_FALSE(semaphore.tryWait());
}
