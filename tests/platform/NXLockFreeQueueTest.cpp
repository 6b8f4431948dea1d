/*
 * Checks a bounded queue on one thread for its capacity, order and drain behaviour, then under
 * three producer threads while the test's own thread is the only consumer. A push that finds no
 * room returns false, so a producer has to push the same item again to lose nothing. Each value
 * carries its producer and its sequence number, which lets the consumer check the order without
 * further shared state.
 */
#include "platform/NXLockFreeQueue.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(NXLockFreeQueueTest, RefusesWhenFullAndHandsItemsOutOldestFirst)
{
    NXLockFreeQueue<int, 4> queue;
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(queue.push(i));
    EXPECT_FALSE(queue.push(5)) << "a full queue drops the item";

    std::vector<int> drained;
    queue.drain([&](int item) { drained.push_back(item); });
    EXPECT_EQ(drained, (std::vector<int> { 1, 2, 3, 4 }));

    EXPECT_TRUE(queue.push(6)) << "draining frees the room";
    drained.clear();
    queue.drain(
        [&](int item)
        {
            drained.push_back(item);
            queue.push(item + 1); // what a drain queues waits for the next one
        });
    // The 7 pushed while 6 was being handed out stays in the queue, so a callback that pushes
    // doesn't prolong its own drain.
    EXPECT_EQ(drained, (std::vector<int> { 6 }));
    drained.clear();
    queue.drain([&](int item) { drained.push_back(item); });
    EXPECT_EQ(drained, (std::vector<int> { 7 }));
}

TEST(NXLockFreeQueueTest, CarriesEveryItemOfSeveralProducersInTheirOrder)
{
    constexpr int producers = 3;
    constexpr int itemsEach = 20000;
    NXLockFreeQueue<int, 64> queue;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back(
            [&queue, p]
            {
                for (int i = 0; i < itemsEach;)
                    if (queue.push(p * itemsEach + i))
                        ++i;
                    else
                        std::this_thread::yield();
            });
    std::vector<int> next(producers, 0);
    bool inOrder = true;
    int received = 0;
    // Whoever finds the queue full or empty yields: with more threads than cores, a spin would keep
    // the others off the processor for the rest of its time slice.
    while (received < producers * itemsEach)
    {
        const int before = received;
        queue.drain(
            [&](int item)
            {
                // Undoes p * itemsEach + i: item 40005 gives producer 2 and sequence number 5.
                const int p = item / itemsEach;
                // After a first mismatch the && skips the increment, so inOrder stays false while
                // received goes on counting towards the loop's end.
                inOrder = inOrder && item % itemsEach == next[static_cast<size_t>(p)]++;
                ++received;
            });
        if (received == before)
            std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(inOrder) << "each producer's items arrive in the order it pushed them";
}
