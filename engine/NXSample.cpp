/*
 * Sizes, claims and fills the memory of one sample. A non-streaming sample is held whole; a
 * streaming one keeps a head block and, for some loops, further blocks after it, or nothing when
 * purged. Memory has to be claimed before data is read, since the reads write through the claimed
 * pointers.
 */
#include "engine/NXSample.h"
#include <algorithm>

uint64_t NXSample::read(float* dst, uint64_t from, uint64_t frames)
{
    return reader.readFrames(dst, from, frames, useLoop, static_cast<int>(loopStart), static_cast<int>(loopEnd));
}

int NXSample::countLoopBlocks() const noexcept
{
    if (useLoop != 1 || cueStart <= 0)
        return 0;
    // The cue start comes from the file: never preload more blocks than the sample has frames for.
    const uint64_t wanted = static_cast<uint64_t>(cueStart) / static_cast<uint64_t>(headLength);
    // Example: with a headLength of 4096, a cueStart of 20000 wants 4 blocks, but a sample of 6000
    // frames allows only 2.
    const uint64_t possible = getNumFrames() / static_cast<uint64_t>(headLength) + 1;
    return static_cast<int>(std::min(wanted, possible));
}

size_t NXSample::floatsNeeded(bool purge) const noexcept
{
    const auto channels = static_cast<size_t>(getNumChannels());
    if (!streaming)
        return static_cast<size_t>(getNumFrames()) * channels;
    if (purge)
        return 0;
    // Must match what claimMemory takes: one head block plus the loop blocks.
    return static_cast<size_t>(headLength) * channels * static_cast<size_t>(1 + countLoopBlocks());
}

bool NXSample::claimMemory(NXSampleMemory& memory, bool purge)
{
    if (!streaming)
        return (data = memory.take(floatsNeeded(false))) != nullptr;
    if (purge)
        return true;
    const size_t blockFloats = static_cast<size_t>(headLength) * static_cast<size_t>(getNumChannels());
    data = memory.take(blockFloats);
    loopBlockCount = countLoopBlocks();
    loopBlocks.assign(static_cast<size_t>(loopBlockCount), nullptr);
    for (auto& block : loopBlocks)
        block = memory.take(blockFloats);
    // readHead indexes blocks and tails together, so both lists need the same length.
    loopTails.resize(loopBlocks.size());
    return data != nullptr && std::find(loopBlocks.begin(), loopBlocks.end(), nullptr) == loopBlocks.end();
}

void NXSample::readData(bool purge)
{
    if (!streaming)
        read(data, 0, getNumFrames());
    else if (purge)
    {
        headEnd = 0;
        headState = headToFill;
    }
    else
        readHead();
}

void NXSample::shareDataOf(const NXSample& original)
{
    // Copies pointers, not audio: both samples then read the same floats, which must outlive both.
    data = original.data;
    loopBlockCount = original.loopBlockCount;
    loopBlocks = original.loopBlocks;
    loopTails = original.loopTails;
    tail = original.tail;
    headEnd = original.headEnd;
    streamPos = original.streamPos;
    headState = original.headState;
}

uint64_t NXSample::readBlock(float* block, std::array<float, 4>& blockTail, uint64_t from)
{
    // Sample memory arrives cleared, and a read that delivers nothing leaves it untouched.
    const uint64_t next = read(block, from, static_cast<uint64_t>(headLength));
    // Cleared first because a read at the sample's end writes nothing. Four floats hold two stereo
    // frames.
    blockTail.fill(0.0f);
    read(blockTail.data(), next, 2);
    return next;
}

void NXSample::readHead()
{
    const uint64_t p = readBlock(data, tail, static_cast<uint64_t>(std::max<int64_t>(start, 0)));
    streamPos = p;
    // Example: from frame 0 with a headLength of 4096, the blocks start at 4096, 8192 and so on.
    for (size_t i = 0; i < loopBlocks.size(); ++i)
        streamPos = readBlock(loopBlocks[i], loopTails[i], p + i * static_cast<uint64_t>(headLength));
    headEnd = p;
    headState = headPreloaded;
}

size_t NXSample::getDataBytes() const noexcept
{
    if (data == nullptr)
        return 0;
    // Loop blocks are not counted.
    const uint64_t frames = streaming ? static_cast<uint64_t>(headLength) : getNumFrames();
    return static_cast<size_t>(frames) * static_cast<size_t>(getNumChannels()) * sizeof(float);
}
