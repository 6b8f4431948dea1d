#pragma once
// The POSIX form of the disk-streaming thread's platform layer (Linux builds).

#include "platform/NXStreamThreadLayer.h"
#include <pthread.h>
#include <thread>

class NXPosixStreamThread final : public NXStreamThread
{
public:
    explicit NXPosixStreamThread(std::thread started) : thread(std::move(started)) {}
    ~NXPosixStreamThread() override;

    void join() override;
    /** For measuring the thread (its CPU clock). */
    pthread_t getNativeHandle() { return thread.native_handle(); }

private:
    std::thread thread;
};

class NXPosixStreamThreadLayer final : public NXStreamThreadLayer
{
public:
    std::unique_ptr<NXWakeSemaphore> createSemaphore(int maxWakeUps) override;
    /** The thread asks for a nice value two steps below its starter's (what raising a thread two
        steps within a normal priority class means elsewhere); without the right to do so it keeps
        its starter's. It never enters a realtime class, so it cannot hold up the audio thread. */
    std::unique_ptr<NXStreamThread> startThread(Routine routine) override;
    /** Raises the soft limit of open descriptors, never above the hard limit and never lowering it. */
    void raiseOpenFileLimit(int files) override;
};
