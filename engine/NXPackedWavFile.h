#pragma once
// The reader of one packed sample inside a packed sample file (NXDBFile).
//
// Threads: readHeader runs on the loading thread; readFrames on the loading thread (preloads) and on
// the disk-streaming thread (refills), never on the audio thread. Both block on file reads.
// readFrames allocates nothing: its conversion buffers belong to the calling thread and are made
// on that thread's first read. Owns nothing; the packed file belongs to the sample pool.
//
// A packed sample is a 32-byte header followed by interleaved little-endian PCM:
//   0  18 bytes  "nxwvPleaseDontHack"
//   18  1 byte   channels (1 or 2)
//   19  1 byte   bytes per sample (2 = 16-bit, 3 = 24-bit)
//   20  8 bytes  frame count (unsigned, not 0, not below the cue offset)
//   28  4 bytes  "boom"
//   32  PCM; the first cue-offset frames are skipped, so the reader's frame 0 is PCM frame cueOffset.
//
// Looped reads blend the 441 frames before the loop end into the 441 frames before the loop start,
// so that jumping from loopEnd - 1 back to loopStart continues the audio without a click:
//
//        loopStart-441   loopStart                     loopEnd-441    loopEnd
//   ---------|pre-loop|------|======== loop ==============|~~ blend ~~|-----
//            \________ copied with weight k/441 __________/^ k = 0..440

#include <cstdint>

class NXDBFile;

class NXPackedWavFile
{
public:
    static constexpr int blendFrames = 441;
    static constexpr int headerBytes = 32;
    static constexpr int chunkBytes = 262272;
    /** The longest sample accepted (about 25 minutes): a header claiming more is damaged. */
    static constexpr uint64_t maxFrames = uint64_t { 1 } << 26;

    /** Checks the header of the sample at byteOffset of file, skipping cueOffset frames. The file is
        acquired and released around the check. False leaves the reader invalid. */
    bool readHeader(NXDBFile* file, int64_t byteOffset, uint64_t cueOffset);

    /** Reads count frames from frame start into dst (count x channels floats) and returns the frame
        the next read starts at: the loop start when the read reached the loop end. Returns start, with
        dst untouched, when start is at or past the end. The caller holds the file (acquire). */
    uint64_t readFrames(float* dst, uint64_t start, uint64_t count, int useLoop, int loopStart, int loopEnd);

    bool isValid() const noexcept { return valid; }
    int getNumChannels() const noexcept { return channels; }
    uint64_t getNumFrames() const noexcept { return frameCount; }
    float getSampleRate() const noexcept { return sampleRate; }
    NXDBFile* getFile() const noexcept { return file; }
    uint64_t getCueOffset() const noexcept { return cueOffset; }
    int64_t getDataStart() const noexcept { return dataStart; }
    int getBytesPerFrame() const noexcept { return bytesPerFrame; }
    /** 1 for 16-bit samples, 0 for 24-bit ones, 2 before a header was read. */
    int getIs16Bit() const noexcept { return is16Bit; }

private:
    bool parseHeader(const unsigned char* header, int64_t fileSize);
    uint64_t readSpan(float* dst, uint64_t from, uint64_t frames);
    void convert(const unsigned char* src, float* dst, uint64_t samples) const;
    void blend(float* dst, uint64_t start, uint64_t from, uint64_t to, int loopStart, int loopEnd);
    bool hasUsableLoop(int loopStart, int loopEnd) const noexcept;

    int64_t offset = 0;
    int channels = 0;
    uint64_t frameCount = 0;
    bool valid = false;
    float sampleRate = 44100.0f;
    NXDBFile* file = nullptr;
    uint64_t cueOffset = 0;
    int64_t dataStart = 0;
    int bytesPerFrame = 0;
    int is16Bit = 2;
    int chunkFrames = 0;
};
