#pragma once
// One sample of a loaded database: its description, the sample data held in memory (the whole
// sample, or in streaming mode a preloaded head, its loop blocks and the frames after them), the
// state the disk-streaming thread keeps, and the reader of its packed sample.
//
// Threads: built, loaded and freed by the sample pool on the loading thread while audio and disk
// streaming are suspended; read without a lock by the voices and the disk-streaming thread.
// Owns: its tails and a head that the disk-streaming thread made. Its other data and loop blocks
// lie in its set's NXSampleMemory, shared with the samples that read the same frames; the packed file belongs to the
// pool. The disk-streaming thread publishes a head it made (data, headEnd, tail) through headState.

#include "engine/NXPackedWavFile.h"
#include "engine/NXSampleInfo.h"
#include "engine/NXSampleMemory.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class NXSample : public NXSampleInfo
{
public:
    /** The head state, handed between the disk-streaming thread and the audio threads with release
        and acquire; a sample moved or copied takes its current value. */
    struct HeadStateValue : std::atomic<int>
    {
        using std::atomic<int>::atomic;
        using std::atomic<int>::operator=;
        HeadStateValue(const HeadStateValue& other) noexcept : std::atomic<int>(other.load()) {}
        HeadStateValue& operator=(const HeadStateValue& other) noexcept
        {
            store(other.load());
            return *this;
        }
    };

    /** Head states of a streaming sample. */
    enum HeadState
    {
        headPreloaded = 0,
        headToFill = 1, // no head was preloaded (PurgeAtStart): the first refill of a voice makes it
        headFilled = 2, // made by a voice's first refill; that voice streams its halves from frame 0
        headShared = 3  // another voice has started on the made head: it serves as a preloaded one
    };

    /** Floats of sample memory the sample needs: the whole sample, or its head and loop blocks
        (nothing with purge). Valid after the header check. */
    size_t floatsNeeded(bool purge) const noexcept;

    /** Takes the sample's part of its set's memory: the whole sample, or the head and loop blocks
        (nothing with purge). False when the memory has no room. */
    bool claimMemory(NXSampleMemory& memory, bool purge);

    /** Reads the whole sample, or in streaming mode preloads the head, the loop blocks of a looped
        sample and the frames after each (with purge nothing is read: the first streaming read fills
        the head). The caller holds the packed file; samples may be read on several threads at once. */
    void readData(bool purge);

    /** Takes the data that another sample of the set read from exactly the same frames: the same
        whole sample or head and loop blocks, with their tails and stream positions. */
    void shareDataOf(const NXSample& original);

    /** Bytes of sample data held (whole sample or head); loop blocks and tails are not counted. */
    size_t getDataBytes() const noexcept;

    int getNumChannels() const noexcept { return reader.getNumChannels(); }
    uint64_t getNumFrames() const noexcept { return reader.getNumFrames(); }

    bool valid = false;
    bool streaming = false;
    int headLength = 0;    // frames
    float* data = nullptr; // interleaved; whole sample or head; null when nothing was preloaded
    std::vector<float*> loopBlocks;
    uint64_t headEnd = 0;   // where streaming continues after the head; 0 without a head
    uint64_t streamPos = 0; // where the last preload or refill ended
    HeadStateValue headState { headPreloaded };
    std::unique_ptr<float[]> filledHead; // the head a refill made; data points into it
    NXPackedWavFile reader;
    std::array<float, 4> tail {}; // the two frames after the head
    std::vector<std::array<float, 4>> loopTails;

private:
    uint64_t read(float* dst, uint64_t from, uint64_t frames);
    uint64_t readBlock(float* block, std::array<float, 4>& blockTail, uint64_t from);
    int countLoopBlocks() const noexcept;
    void readHead();
};
