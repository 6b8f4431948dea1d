#pragma once
// A voice that streams its sample from disk: it plays the sample's preloaded head from memory, then
// a double buffer that the disk-streaming thread (NXDSHelper) refills while the note plays.
//
// Threads: prepare, processFrame and reset run on the audio thread; they never lock, allocate or
// touch a file: a refill is asked for by one atomic store and a semaphore signal. serveRequests
// and fillDSBuffer run only on the disk-streaming thread, inside a pass (under dsThreadLock_).
// In real time a window that is not loaded yet plays as silence; while the host renders offline the
// audio thread waits for the disk thread to say it is there (asking again every 30 ms).
// Uses: the two halves of its double buffer, in the block its voice module holds for all its
// voices (counted in the instrument's streamMemory).
//
// Voice positions after the head fall into windows of B frames that alternate between the halves:
//
//   position  0 ........ origin-1 | origin ... +B-1 | +B ... +2B-1 | +2B ... +3B-1 | ...
//   reads     head (from memory)  | window 0: half 0 | window 1: half 1 | window 2: half 0 | ...
//
// origin is the head's length (0 for a voice that starts without a head). Leaving window n gives
// half n % 2 back for window n + 2; the disk thread loads windows strictly in order. A request
// carries the note's generation, so a refill still running for a finished note is never taken for
// the new one.

#include "engine/NXSampleMemory.h"
#include "engine/NXVoice.h"
#include <array>
#include <atomic>
#include <memory>

class NXDSVoice final : public NXVoice
{
public:
    /** Takes its halves from the block (at least bufferFloats of room left in it). */
    NXDSVoice(NXInstrument& instrument, Listener* listener, NXSampleMemory& block);
    ~NXDSVoice() override;

    /** The room a voice of the instrument takes in its module's block. */
    static size_t bufferFloats(const NXInstrument& instrument) noexcept;

    /** The base prepare, then the stream set-up: both halves are asked for at once. False for a
        sample with more channels than the voice's buffers hold. */
    bool prepare(NXSample* sample, const VoiceConfig& config, const NXEnvelopeConfig& envelope, int kind,
                 int layer) noexcept override;

    /** Disk thread: loads the windows the voice has asked for, half 0 first after a new note. */
    void serveRequests();

    /** Where reads go: -1 the head, 0 or 1 that half. */
    int getBufferIndex() const noexcept { return bufferIndex; }
    /** Windows the voice reached in real time before their refill was there (they played silence). */
    int getLateRefills() const noexcept { return lateRefills; }
    /** Windows loaded for the current note so far (published by the disk thread). */
    uint64_t getLoadedWindows() const noexcept;
    /** Voice positions loaded for the current note: the head plus every loaded window. */
    uint64_t getAvailableEnd() const noexcept
    {
        return origin + getLoadedWindows() * static_cast<uint64_t>(streamHalfSize);
    }

protected:
    Readable readable() noexcept override;
    double readableEnd() const noexcept override { return nextWindowAt; }
    void updateVoicePos() noexcept override;
    void processFrameHelper(double framePosition, float& left, float& right) noexcept override;
    void getAudioSamples(uint64_t column, float& left, float& right) noexcept override;
    void resample(uint64_t column, float fraction, float& left, float& right) noexcept override;
    void releaseSample() noexcept override;

private:
    using Frames = std::array<float, 4>; // two frames: left, right, left, right (mono: first two)

    // Audio thread.
    void enterWindows() noexcept;
    bool windowLoaded() noexcept;
    /** True when the current window can be read: loaded, or loaded after an offline wait. */
    bool waitForWindow() noexcept;
    void postRequest() noexcept;
    bool streamEnded() const noexcept;
    const Frames& framesAfterBuffer() const noexcept;
    /** Points the reads at the head or at the current window's half. */
    void selectBuffer() noexcept;

    // Disk thread.
    void restart(NXSample& streamed, uint32_t generation);
    void fillDSBuffer(NXSample& streamed, int half);
    void makeHead(NXSample& streamed, int half, uint64_t headEnd);
    void publishProgress() noexcept;

    const int streamHalfSize; // B
    const int numChannels;
    float* buffers[2];
    Frames nextFrames[2] {}; // the two frames after each half, written with it

    // The audio thread's view.
    int bufferIndex = -1;
    uint64_t origin = 0;       // voice position of window 0
    int64_t window = -1;       // the window being read; -1 the head
    uint64_t windowStart = 0;  // voice position of its first frame
    uint64_t readStart = 0;    // voice position of the first frame of the head or half read
    double nextWindowAt = 0.0; // the position at which the reads move on to the next window
    bool loaded = false;       // the current window has been seen loaded
    bool lateNoted = false;    // the current window was reached before its refill
    bool streams = false;      // the sample streams (a sample held whole plays from memory only)
    int sampleChannels = 1;
    const float* readBuffer = nullptr; // the head or the current half; null when there is none
    uint64_t readLength = 0;           // frames there
    std::array<float, 2> lastFrame {}; // the frame before the first frame of the current half
    uint32_t generation = 0;
    int lateRefills = 0;

    // Shared: written by one thread, read by the other.
    std::atomic<uint64_t> request { 0 };             // generation << 48 | windows the voice has finished
    std::atomic<uint64_t> progress { 0 };            // generation << 48 | ended << 47 | windows loaded
    std::atomic<NXSample*> streamSample { nullptr }; // the sample streamed; null when the voice is done
    std::atomic<uint64_t> streamStart { 0 };         // frame of the packed sample the first window reads

    // The disk thread's state.
    uint32_t servedGeneration = 0;
    uint64_t nextLoad = 0; // frame of the packed sample the next refill reads
    uint64_t loadedWindows = 0;
    bool ended = false; // nextLoad has reached the sample's end
};
