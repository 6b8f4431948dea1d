#pragma once
// The POSIX wake semaphore of the disk-streaming thread: an atomic count bounds the outstanding
// wake-ups, a POSIX semaphore blocks the waiter. release is one compare-and-swap and one sem_post:
// it never locks, so the audio thread may call it.

#include "platform/NXSemaphore.h"
#include "platform/NXStreamThreadLayer.h"
#include <atomic>

class NXBoundedSemaphore final : public NXWakeSemaphore
{
public:
    explicit NXBoundedSemaphore(int maxWakeUps) noexcept;

    bool release() noexcept override;
    void wait() noexcept override;
    bool tryWait() noexcept override;
    /** As wait, for at most the given milliseconds; false when no wake-up came in that time. */
    bool waitFor(int milliseconds) noexcept;

    /** False when the system refused the underlying semaphore. */
    bool isValid() const noexcept { return wakeUps.isValid(); }

private:
    const int maxWakeUps;
    // Released and not yet taken. A waiter counts its wake-up off just after it passed the POSIX
    // semaphore, so for that moment the count may be one high: a release then may be dropped early,
    // never late, and a dropped release always finds a wake-up outstanding.
    std::atomic<int> outstanding { 0 };
    NXSemaphore wakeUps;
};
