#include "platform/NXLockFreeQueue.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(NXLockFreeQueueTest, RefusesWhenFullAndHandsItemsOutOldestFirst)
{
    NXLockFreeQueue<int, 3> queue;
    EXPECT_TRUE(queue.push(1));
    EXPECT_TRUE(queue.push(2));
    EXPECT_TRUE(queue.push(3));
    EXPECT_FALSE(queue.push(4)) << "a full queue drops the item";

    std::vector<int> drained;
    queue.drain([&](int item) { drained.push_back(item); });
    EXPECT_EQ(drained, (std::vector<int> { 1, 2, 3 }));

    EXPECT_TRUE(queue.push(5)) << "draining frees the room";
    drained.clear();
    queue.drain([&](int item) { drained.push_back(item); });
    EXPECT_EQ(drained, (std::vector<int> { 5 }));
}

TEST(NXLockFreeQueueTest, CarriesEveryItemInOrderBetweenTwoThreads)
{
    constexpr int items = 20000;
    NXLockFreeQueue<int, 64> queue;
    std::thread producer(
        [&]
        {
            for (int i = 0; i < items;)
                if (queue.push(i))
                    ++i;
        });
    int expected = 0;
    bool inOrder = true;
    while (expected < items)
        queue.drain([&](int item) { inOrder = inOrder && item == expected++; });
    producer.join();
    EXPECT_TRUE(inOrder);
}
