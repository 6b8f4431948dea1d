#include "platform/NXSemaphore.h"
#include <cerrno>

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
