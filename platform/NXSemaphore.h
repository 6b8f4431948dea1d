#pragma once
// A counting semaphore: every signal lets one wait through, signals sent while nobody waits are
// kept. signal never blocks and never allocates, so the audio thread may call it; wait blocks the
// calling thread until a signal is there. POSIX builds use a POSIX semaphore (NXSemaphorePosix.cpp),
// Windows builds a Win32 one (windows/NXSemaphoreWin32.cpp).

#if !defined(_WIN32)
#include <semaphore.h>
#endif

class NXSemaphore
{
public:
    NXSemaphore() noexcept;
    ~NXSemaphore();
    NXSemaphore(const NXSemaphore&) = delete;
    NXSemaphore& operator=(const NXSemaphore&) = delete;

    /** Adds one to the count, waking one waiting thread. */
    void signal() noexcept;
    /** Takes one from the count, waiting while it is 0. */
    void wait() noexcept;
    /** Takes one from the count when it is above 0; false (at once) when it is 0. */
    bool tryWait() noexcept;
    /** As wait, for at most the given milliseconds; false when none came in that time. */
    bool waitFor(int milliseconds) noexcept;
    /** False when the system refused the semaphore (then nothing of it may be used). */
    bool isValid() const noexcept { return valid; }

private:
#if defined(_WIN32)
    void* semaphore; // its handle: the system's header stays out of the product's headers
#else
    sem_t semaphore;
#endif
    bool valid;
};
