/*
 * Keeps a count beside the semaphore so that pending wake-ups stay within the ceiling: a release
 * counts up before it signals, and a waiter counts down after it got through.
 */
#include "platform/NXBoundedSemaphore.h"

NXBoundedSemaphore::NXBoundedSemaphore(int ceiling) noexcept : maxWakeUps(ceiling) {}

bool NXBoundedSemaphore::release() noexcept
{
    int count = outstanding.load(std::memory_order_relaxed);
    do
    {
        // A failed exchange reloads the count, so the ceiling is tested again on each turn. With a
        // ceiling of 1 and a count of 1 the release is dropped.
        if (count >= maxWakeUps)
            return false;
    } while (!outstanding.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel));
    wakeUps.signal();
    return true;
}

void NXBoundedSemaphore::wait() noexcept
{
    wakeUps.wait();
    outstanding.fetch_sub(1, std::memory_order_acq_rel);
}

bool NXBoundedSemaphore::tryWait() noexcept
{
    if (!wakeUps.tryWait())
        return false;
    outstanding.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

bool NXBoundedSemaphore::waitFor(int milliseconds) noexcept
{
    // A timeout took no wake-up, so the count must stay as it is.
    if (!wakeUps.waitFor(milliseconds))
        return false;
    outstanding.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}
