#pragma once
// The disk-streaming thread of the process and what it shares: one thread serves the streaming
// voices of every registered instrument. Each wake of diskEvent_ is one pass: under dsThreadLock_,
// every voice of every instrument (in registration order) gets the refills it asked for, then the
// packed files that no playing voice reads any more are released.
//
// Threads: the disk-streaming thread runs the passes and blocks on file reads. Processors add and
// remove their instrument on the message thread; the sample pool starts and stops the thread and
// drops the files of a set it removes; the loading thread sets isSuspended_ around loading; the
// audio thread only signals diskEvent_ (never blocks, never takes dsThreadLock_).
// Owns: the thread and the packed-file holds of the passes (a file stays open between passes while
// a voice streams from it). Lock order: dsThreadLock_, then the pool's loadRemoveSampleCS_.

#include "platform/NXRecursiveMutex.h"
#include "platform/NXStreamThreadLayer.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NXDBFile;
class NXInstrument;

struct NXDSHelper
{
    /** The running thread; null while none runs. */
    static std::unique_ptr<NXStreamThread> threadHandle_;
    /** Wakes the thread; null before the first start. Kept after a stop, so that a late signal
        finds it: it is replaced only by a start, when no voice plays. */
    static std::atomic<NXWakeSemaphore*> diskEvent_;
    /** Outstanding wake-ups the semaphore keeps; a signal beyond them is dropped, which loses no
        request: the voices keep their requests and one wake serves all of them. */
    static constexpr int maxWakeUps = 10;
    static std::atomic<bool> shouldExit_;
    /** While set, passes do nothing: requests stay pending until the first wake after it is cleared. */
    static std::atomic<bool> isSuspended_;
    /** The instruments served, in registration order; changed only under dsThreadLock_. */
    static std::vector<NXInstrument*> insts_;
    static NXRecursiveMutex dsThreadLock_;
    /** A pass is due: set by signal, cleared by the thread right before the pass. */
    static std::atomic<bool> wakePending_;

    /** Starts the thread once per process, through the platform's layer; true when it runs. A
        semaphore or thread the system refuses is reported on standard error and leaves no thread:
        then no refill happens, voices play their heads and offline waits give up. Called by the
        sample pool's creation; safe to call from several threads at once. */
    static bool startDiskThread(NXStreamThreadLayer& layer = NXStreamThreadLayer::forThisPlatform());
    /** Ends the thread and waits for it: its pass finishes first. Called by the pool's destruction. */
    static void stopDiskThread();
    /** True while the thread runs. */
    static bool isRunning() noexcept { return running_.load(std::memory_order_acquire); }

    /** Registers an instrument once (under the lock). */
    static void addInstrument(NXInstrument* instrument);
    /** Removes every entry of an instrument (under the lock). */
    static void removeInstrument(NXInstrument* instrument);

    /** Wakes the thread for a pass that serves every request posted before it. Requests posted
        while a pass is already due ride on it: the semaphore is signalled once per pass. Audio thread
        safe: never blocks, at most one system call. */
    static void signal() noexcept
    {
        if (!wakePending_.exchange(true, std::memory_order_acq_rel))
            if (NXWakeSemaphore* event = diskEvent_.load(std::memory_order_acquire))
                event->release();
    }

    /** Passes ended since the thread started; a wait compares against it. */
    static uint64_t passesEnded() noexcept { return passesEnded_.load(std::memory_order_acquire); }
    /** Offline renders only (it blocks): asks for a pass at once, without the gathering of
        serveWake, and returns when a pass has ended after `seen` passes, or after the timeout. */
    static void awaitPassAfter(uint64_t seen, std::chrono::milliseconds timeout);

    /** One pass over the registered instruments (nothing while suspended). */
    static void runPass();
    /** The thread's work after a wake: it lets the requests of the next few blocks gather (an
        eighth of the shortest half's playing time, at most 20 ms), runs one pass for all of them,
        and goes on so while requests keep coming. */
    static void serveWake();
    /** One pass over the given instruments, whether registered or not and even while suspended. */
    static void servePass(const std::vector<NXInstrument*>& instruments);

    /** Inside a pass (under dsThreadLock_): keeps a packed file open for a voice that streams from it. */
    static void holdFile(NXDBFile* file);
    /** Releases the packed files of a set that is being removed; no pass runs meanwhile. */
    static void dropFilesOf(const std::string& dbName);

private:
    /** The gathering before a pass: ends early when an offline render waits for the pass. */
    static void gather(double seconds);

    static std::atomic<bool> running_;
    static std::atomic<uint64_t> passesEnded_;
    /** Guards hurried_ and the changes of passesEnded_ that the two conditions below wait for. */
    static std::mutex passLock_;
    static std::condition_variable hurry_, passEnded_;
    static bool hurried_;
};

/** The body of the disk-streaming thread; the argument is ignored. */
void* NXDiskStreamCallback(void* argument);
