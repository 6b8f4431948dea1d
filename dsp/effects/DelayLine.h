#pragma once
// One channel of a delay tap's line. Its samples are in a mapping of their own whose pages the
// system backs only once they are written: a tap that is never switched on holds none of its line
// (six taps of a second each would be megabytes per instance), and a short echo touches only the
// start of a longer line.
//
// Threads: made and freed off the audio thread (the effects worker, or the preparing thread); the
// audio thread reads and writes the samples.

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
