/*
 * Checks the header of one packed sample and turns its 16- or 24-bit PCM into floats, following a
 * loop where one applies. A successful header check sets the frame size, frame count and data
 * position that later reads compute with, so it has to come first. Reads go through one span
 * reader that fetches and converts a chunk at a time. The loop crossfade is then laid over frames
 * already in the caller's buffer, with a further span read fetching the audio before the loop
 * start.
 */
#include "engine/NXPackedWavFile.h"

#include "engine/NXDBFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr char headerMagic[] = "nxwvPleaseDontHack";
constexpr int magicBytes = 18;
constexpr char headerTag[] = "boom";
constexpr float norm16_ = 1.0f / 32768.0f;
constexpr float norm32 = 1.0f / 2147483648.0f;

// The raw bytes of one chunk and the converted frames before a loop start. Each reading thread has
// its own, so a preload and a refill can never scribble over each other's data.
struct ReadBuffers
{
    std::vector<unsigned char> raw = std::vector<unsigned char>(NXPackedWavFile::chunkBytes);
    float preLoop[NXPackedWavFile::blendFrames * 2] = {};
};

// The next span read on the same thread overwrites raw, so nothing may be kept there across reads.
ReadBuffers& readBuffers()
{
    thread_local ReadBuffers buffers;
    return buffers;
}

uint64_t readLittleEndian(const unsigned char* bytes, int count)
{
    uint64_t value = 0;
    // Runs from the last byte down, so the first byte ends up lowest: 0x10 0x27 followed by zeros
    // gives 0x2710, which is 10000.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}
} // namespace

bool NXPackedWavFile::readHeader(NXDBFile* packedFile, int64_t byteOffset, uint64_t cue)
{
    valid = false;
    file = packedFile;
    if (file == nullptr || !file->acquire())
        return false;
    // Both offsets must be set before parseHeader runs, because it computes with them.
    offset = byteOffset;
    cueOffset = cue;
    unsigned char header[headerBytes];
    valid = byteOffset >= 0 && file->readAt(header, headerBytes, byteOffset) == headerBytes &&
            parseHeader(header, file->getSize());
    file->release();
    return valid;
}

bool NXPackedWavFile::parseHeader(const unsigned char* header, int64_t fileSize)
{
    if (std::memcmp(header, headerMagic, magicBytes) != 0)
        return false;
    channels = header[18];
    if (channels != 1 && channels != 2)
        return false;
    const int bytesPerSample = header[19];
    if (bytesPerSample != 2 && bytesPerSample != 3)
        return false;
    is16Bit = bytesPerSample == 2 ? 1 : 0;
    bytesPerFrame = channels * bytesPerSample;
    const uint64_t frames = readLittleEndian(header + 20, 8);
    // The maxFrames cap also keeps the byte count below from overflowing: it is at most 2^26
    // frames of 6 bytes.
    if (frames == 0 || frames < cueOffset || frames > maxFrames)
        return false;
    if (std::memcmp(header + 28, headerTag, 4) != 0)
        return false;
    // A header may not claim more PCM than the file holds: callers size their buffers by it.
    if (fileSize < offset ||
        static_cast<uint64_t>(fileSize - offset) < headerBytes + frames * static_cast<uint64_t>(bytesPerFrame))
        return false;
    frameCount = frames - cueOffset;
    // Example: 1000 stereo 16-bit frames with a cue offset of 100 leave 900 frames, and the data
    // starts at 32 + 100 x 4 = 432, counted from the header.
    dataStart = headerBytes + static_cast<int64_t>(cueOffset) * bytesPerFrame;
    // chunkBytes divides evenly by the possible frame sizes 2, 3, 4 and 6, so a chunk holds whole
    // frames only.
    chunkFrames = chunkBytes / bytesPerFrame;
    return true;
}

uint64_t NXPackedWavFile::readFrames(float* dst, uint64_t start, uint64_t count, int useLoop, int loopStart,
                                     int loopEnd)
{
    if (!valid || start >= frameCount)
        return start;
    const bool looped = useLoop != 0 && hasUsableLoop(loopStart, loopEnd);
    const auto end = static_cast<uint64_t>(loopEnd);
    // Comparing before subtracting keeps the unsigned result from wrapping when the loop ends
    // within the first 441 frames.
    const auto blendFrom = [&](uint64_t from)
    { return std::max(from, end > uint64_t(blendFrames) ? end - blendFrames : 0); };
    if (!looped || start + count <= end)
    {
        const uint64_t pos = start + readSpan(dst, start, std::min(count, frameCount - start));
        if (!looped || useLoop != 1 || pos + blendFrames <= end)
            return pos;
        // Only frames up to pos were delivered, so the blend stops there.
        blend(dst, start, blendFrom(start), pos, loopStart, loopEnd);
        return pos == end ? static_cast<uint64_t>(loopStart) : pos;
    }
    // A read that starts past the loop end (undefined for the players) plays on from the loop start.
    const uint64_t first = start < end ? end - start : 0;
    // Example: with a loop from 1000 to 5000, 600 frames from 4800 become 200 frames up to the
    // loop end, all inside the blend zone, and 400 from frame 1000; the next read starts at 1400.
    readSpan(dst, start, first);
    blend(dst, start, blendFrom(start), end, loopStart, loopEnd);
    const uint64_t rest = count - first;
    if (rest > 0)
        readSpan(dst + first * channels, static_cast<uint64_t>(loopStart), rest);
    return static_cast<uint64_t>(loopStart) + rest;
}

// loopEnd is exclusive and may equal frameCount. A loop that fails this test is ignored and the
// sample reads straight through.
bool NXPackedWavFile::hasUsableLoop(int loopStart, int loopEnd) const noexcept
{
    return loopStart >= 0 && loopStart < loopEnd && static_cast<uint64_t>(loopEnd) <= frameCount;
}

uint64_t NXPackedWavFile::readSpan(float* dst, uint64_t from, uint64_t frames)
{
    auto& raw = readBuffers().raw;
    const uint64_t inData = from < frameCount ? std::min(frames, frameCount - from) : 0;
    uint64_t done = 0;
    while (done < inData)
    {
        const uint64_t n = std::min<uint64_t>(inData - done, static_cast<uint64_t>(chunkFrames));
        const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(bytesPerFrame);
        // The conversion below covers all n frames, so bytes a short read leaves out must be zero:
        // they become silence instead of an earlier chunk's data.
        std::fill(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
        const auto position =
            offset + dataStart + static_cast<int64_t>((from + done) * static_cast<uint64_t>(bytesPerFrame));
        // The division drops a frame that was delivered only in part.
        const uint64_t delivered = file->readAt(raw.data(), bytes, position) / static_cast<size_t>(bytesPerFrame);
        convert(raw.data(), dst + done * channels, n * channels);
        done += delivered;
        if (delivered < n)
            return done; // a short or failed read ends the request
    }
    // Frames past the sample's end (a loop part reaching beyond it) read as silence.
    std::fill(dst + inData * channels, dst + frames * channels, 0.0f);
    return done;
}

void NXPackedWavFile::convert(const unsigned char* src, float* dst, uint64_t samples) const
{
    if (is16Bit == 1)
    {
        for (uint64_t i = 0; i < samples; ++i, src += 2)
            dst[i] = static_cast<float>(static_cast<int16_t>(src[0] | (src[1] << 8))) * norm16_;
        return;
    }
    // 24-bit: the three bytes go to the top of a 32-bit integer, which carries the sign.
    for (uint64_t i = 0; i < samples; ++i, src += 3)
    {
        // Example: the bytes 00 00 80 give 0x80000000, which is -2^31 as a signed integer and
        // scales to -1.0.
        const auto top = static_cast<uint32_t>(src[0]) << 8 | static_cast<uint32_t>(src[1]) << 16 |
                         static_cast<uint32_t>(src[2]) << 24;
        dst[i] = static_cast<float>(static_cast<int32_t>(top)) * norm32;
    }
}

void NXPackedWavFile::blend(float* dst, uint64_t start, uint64_t from, uint64_t to, int loopStart, int loopEnd)
{
    if (from >= to)
        return;
    float* pre = readBuffers().preLoop;
    // Frames before the sample's first frame (a loop closer than 441 frames to it) read as silence.
    const int64_t preStart = static_cast<int64_t>(loopStart) - blendFrames;
    // Example: a loop start of 100 gives preStart -341, so 341 silent frames come first and 100
    // are read from frame 0.
    const int64_t missing = std::max<int64_t>(0, -preStart);
    std::fill(pre, pre + missing * channels, 0.0f);
    readSpan(pre + missing * channels, static_cast<uint64_t>(preStart + missing),
             static_cast<uint64_t>(blendFrames - missing));

    const int64_t zoneStart = static_cast<int64_t>(loopEnd) - blendFrames;
    for (uint64_t p = from; p < to; ++p)
    {
        // k counts from the start of the zone, not of the read, so a zone split over two reads
        // gets the same weights as one read whole.
        const int64_t k = static_cast<int64_t>(p) - zoneStart;
        const float keep = static_cast<float>(blendFrames - k) / blendFrames;
        const float take = static_cast<float>(k) / blendFrames;
        float* frame = dst + (p - start) * channels;
        for (int c = 0; c < channels; ++c)
            frame[c] = frame[c] * keep + pre[k * channels + c] * take;
    }
}
