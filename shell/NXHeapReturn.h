#pragma once
// Gives the heap back to the system once the process's last instance is gone, and after a sample
// set's load. The allocator keeps what a process frees for its own next allocations, and most of
// an instance's memory (its sample set, tables and buffers, and the parsed configuration that a
// load frees again) was allocated on the loading threads' heaps, which are never shrunk otherwise:
// a host that closed every instance would go on holding nearly all of it.
//
// The processor's first base: it is destroyed after everything else of the instance.

#include <atomic>

class NXHeapReturn
{
public:
    NXHeapReturn() noexcept;
    ~NXHeapReturn();
    NXHeapReturn(const NXHeapReturn&) = delete;
    NXHeapReturn& operator=(const NXHeapReturn&) = delete;

    /** Returns the heap's free pages to the system now: a few milliseconds, never on the audio
        thread. */
    static void giveBack() noexcept;

private:
    static std::atomic<int> liveInstances;
};
