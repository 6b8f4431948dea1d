#pragma once
// One channel of a delay tap's line. Its samples are in a mapping of their own whose pages the
// system backs only once they are written: a tap that is never switched on holds none of its line
// (six taps of a second each would be megabytes per instance), and a short echo touches only the
// start of a longer line.
//
// Backing the pages is the system clearing memory, which the audio thread must not wait for: the
// effects worker has them backed (pages()->prefault) before a tap that sounds writes them.
//
// Threads: made and freed off the audio thread (the effects worker, or the preparing thread); the
// audio thread reads and writes the samples; the worker backs the pages through pages().

#include "engine/NXSampleMemory.h"
#include <memory>
#include <new>
#include <utility>

class DelayLine
{
public:
    DelayLine() = default;
    /** size zeros; throws std::bad_alloc when the memory cannot be had. */
    explicit DelayLine(int size)
        : memory(std::make_unique<NXSampleMemory>(static_cast<size_t>(size))),
          samples(memory->take(static_cast<size_t>(size))), length(size)
    {
        if (samples == nullptr)
            throw std::bad_alloc();
    }

    float* data() noexcept { return samples; }
    int size() const noexcept { return length; }
    /** The samples from the start whose pages were backed ahead of their writes. */
    int backedLength() const noexcept { return memory == nullptr ? 0 : static_cast<int>(memory->prefaulted()); }
    /** Where the line's pages are, for a thread that backs them while the audio thread owns the line. */
    NXSampleMemory* pages() const noexcept { return memory.get(); }
    float& operator[](size_t i) noexcept { return samples[i]; }
    void swap(DelayLine& other) noexcept
    {
        std::swap(memory, other.memory);
        std::swap(samples, other.samples);
        std::swap(length, other.length);
    }

private:
    std::unique_ptr<NXSampleMemory> memory;
    float* samples = nullptr;
    int length = 0;
};
