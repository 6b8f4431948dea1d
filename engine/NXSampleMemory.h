#pragma once
// The sample data of one loaded set (or a voice module's stream buffers) in a single block: one
// mapping instead of thousands of small allocations, so that the memory it holds is the data written
// into it and little more.
//
// The block is anonymous memory of the system's (NXSampleMemoryPosix.cpp, windows/
// NXSampleMemoryWin32.cpp): its pages arrive cleared and are backed only once written.
//
// Threads: made and carved up by the loader on the loading thread, freed by the sample pool when the
// set is removed; the voices and the disk-streaming thread read the samples' parts without a lock.
//
//   base                                                           base + capacity
//   |sample 0 data|sample 1 data|...|head n|loop block n.0|...|   (cleared)   |

#include <atomic>
#include <cstddef>

class NXSampleMemory
{
public:
    /** A cleared block of room for floats; isValid() is false when it could not be had. */
    explicit NXSampleMemory(size_t floats);
    ~NXSampleMemory();
    NXSampleMemory(const NXSampleMemory&) = delete;
    NXSampleMemory& operator=(const NXSampleMemory&) = delete;

    /** The next floats of the block, cleared; null when the block has no room left. */
    float* take(size_t floats) noexcept;

    bool isValid() const noexcept { return base != nullptr; }

    /** Has the system back the pages of the block's first floats now, without changing what they
        hold, so that a realtime thread writing them later meets no page to clear: safe while other
        threads read and write them. Not on the audio thread; one caller at a time. Where the system
        cannot back pages ahead (a kernel before 5.14), they are left to back at their first write. */
    void prefault(size_t floats) noexcept;
    /** The floats from the start of the block that prefault has seen to; any thread. */
    size_t prefaulted() const noexcept { return prefaultedFloats.load(std::memory_order_acquire); }

private:
    void* mapping = nullptr;
    size_t mappedBytes = 0;
    float* base = nullptr;
    size_t capacity = 0;
    size_t used = 0;
    std::atomic<size_t> prefaultedFloats { 0 };
};
