#pragma once
// What the disk-streaming thread needs of the operating system: a counting semaphore with a
// ceiling, a thread at raised priority, and a higher limit of open files. Each platform supplies
// its own form (the POSIX one here, the Win32 one in platform/windows/); the thread's own logic
// (NXDSHelper) is the same on all of them.

#include <memory>

/** A counting semaphore that keeps at most a fixed number of wake-ups: a release while that many are
    outstanding is dropped. release never blocks, locks or allocates (the audio thread calls it). */
class NXWakeSemaphore
{
public:
    virtual ~NXWakeSemaphore() = default;
    /** One wake-up more; false when the ceiling was reached and this one was dropped. */
    virtual bool release() noexcept = 0;
    /** Takes one wake-up, waiting while there is none. */
    virtual void wait() noexcept = 0;
    /** Takes one wake-up when there is one; false (at once) otherwise. */
    virtual bool tryWait() noexcept = 0;
};

/** A running thread; the owner must join it before destroying it. */
class NXStreamThread
{
public:
    virtual ~NXStreamThread() = default;
    /** Waits until the thread's routine has returned. */
    virtual void join() = 0;
};

class NXStreamThreadLayer
{
public:
    using Routine = void* (*)(void*);

    virtual ~NXStreamThreadLayer() = default;
    /** A semaphore with no wake-up yet and room for maxWakeUps; null when the system refuses one. */
    virtual std::unique_ptr<NXWakeSemaphore> createSemaphore(int maxWakeUps) = 0;
    /** Runs routine (with a null argument) on a new thread at the highest priority the system
        grants; a refused priority leaves the thread at normal priority. Null when no thread could
        be started. */
    virtual std::unique_ptr<NXStreamThread> startThread(Routine routine) = 0;
    /** Asks for room for at least this many open files; a refusal leaves the limit as it was. */
    virtual void raiseOpenFileLimit(int files) = 0;

    /** The form of the platform this build is for. */
    static NXStreamThreadLayer& forThisPlatform();
};
