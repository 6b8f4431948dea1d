#pragma once
// The sample data of one loaded set (or a voice module's stream buffers) in a single block: one
// mapping instead of thousands of small allocations, so that the memory it holds is the data written
// into it and little more.
//
// Threads: made and carved up by the loader on the loading thread, freed by the sample pool when the
// set is removed; the voices and the disk-streaming thread read the samples' parts without a lock.
//
//   base                                                           base + capacity
//   |sample 0 data|sample 1 data|...|head n|loop block n.0|...|   (cleared)   |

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

private:
    void* mapping = nullptr;
    size_t mappedBytes = 0;
    float* base = nullptr;
    size_t capacity = 0;
    size_t used = 0;
};
