/*
 * Each operation maps onto a process-private POSIX semaphore, and waits that a signal handler
 * interrupts are started again.
 */
#include "platform/NXSemaphore.h"
#include <cerrno>
#include <ctime>

NXSemaphore::NXSemaphore() noexcept : valid(sem_init(&semaphore, 0, 0) == 0) {}

NXSemaphore::~NXSemaphore()
{
    if (valid)
        sem_destroy(&semaphore);
}

void NXSemaphore::signal() noexcept
{
    sem_post(&semaphore);
}

void NXSemaphore::wait() noexcept
{
    // A signal handler interrupting the wait is no signal of ours.
    while (sem_wait(&semaphore) != 0 && errno == EINTR)
    {
    }
}

bool NXSemaphore::tryWait() noexcept
{
    int result;
    while ((result = sem_trywait(&semaphore)) != 0 && errno == EINTR)
    {
    }
    return result == 0;
}

bool NXSemaphore::waitFor(int milliseconds) noexcept
{
    timespec deadline {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    // With 700000000 ns on the clock, 1500 ms gives a sum of 1200000000: the seconds grow by 1 + 1
    // and 200000000 ns remain. The deadline is absolute, so a restarted wait does not run longer.
    const long nanoseconds = deadline.tv_nsec + static_cast<long>(milliseconds % 1000) * 1000000L;
    deadline.tv_sec += milliseconds / 1000 + nanoseconds / 1000000000L;
    deadline.tv_nsec = nanoseconds % 1000000000L;
    int result;
    while ((result = sem_timedwait(&semaphore, &deadline)) != 0 && errno == EINTR)
    {
    }
    return result == 0;
}
