#pragma once
// The description of one sample as its sample database gives it: the first part of every NXSample.
// Written by the loader (and by tune files and the attack table while audio is suspended), read
// without a lock by the voice module, the voices and the disk-streaming thread. Tune and gain are
// also changed while audio runs (a tune file loaded from the sample editor), so each is a relaxed
// atomic: a voice reads either the old or the new value, never a torn one.

#include <atomic>
#include <cstdint>
#include <string>

/** A value that one thread may change while others read it; copies take its current value. */
template <typename T> class NXRelaxedValue
{
public:
    NXRelaxedValue(T initial = T {}) noexcept : value(initial) {}
    NXRelaxedValue(const NXRelaxedValue& other) noexcept : value(other.load()) {}
    NXRelaxedValue& operator=(const NXRelaxedValue& other) noexcept
    {
        store(other.load());
        return *this;
    }
    NXRelaxedValue& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }
    operator T() const noexcept { return load(); }
    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    static_assert(std::atomic<T>::is_always_lock_free, "read on the audio thread");
};

struct NXSampleInfo
{
    int sampleID = 0;
    std::string groupName;
    int groupID = 0;
    int rootNote = 0;
    int noteLow = 0;
    int noteHigh = 0;
    int velLow = 0;
    int velHigh = 0;
    int velLayer = 0;
    int64_t start = 0; // frames; where playback starts
    int64_t end = 0;   // frames; the last frame that plays
    int useLoop = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    int currentLoopBlock = 0;
    int64_t cueStart = 0; // for looped streaming samples it also sizes the preloaded loop blocks
    int64_t loopBlockPos = 0;
    int loopBlockCount = 0;
    NXRelaxedValue<int> tune { 0 };      // cents
    NXRelaxedValue<float> gain { 0.0f }; // linear
    /** What a user may give a sample, in the sample editor or a tune file: ±100 cents, gain 0 to 2. */
    static constexpr int userTuneLimit = 100;
    static constexpr float userGainLimit = 2.0f;
    int useCue = 0;
    int64_t cueOffset = 0; // frames of packed PCM that every reader skips
    int64_t cueNumFrames = 0;
    int cycle = 0; // 0-based round-robin index inside the zone
    bool doubling = false;
    bool tuning = false; // listed by the sample editor; keys the module-wide round robin
    int attackEnd = 0;   // frames; set by the configurator's attack table
    std::string dbName;
};
