#include "engine/NXDSVoice.h"
#include "engine/NXDSHelper.h"
#include "engine/NXInstrument.h"
#include "engine/NXSample.h"
#include "engine/NXSamplePool.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <new>

namespace
{
constexpr int generationShift = 48;
constexpr uint64_t generationMask = 0xFFFF;
constexpr uint64_t endedBit = uint64_t { 1 } << 47;
constexpr uint64_t windowMask = endedBit - 1;
constexpr auto offlineWait = std::chrono::milliseconds(30);
// Many voices read their own halves at once, more streams than the processor's prefetcher follows:
// each voice asks for its frames a few cache lines ahead itself.
constexpr uint64_t prefetchFrames = 64;

uint32_t generationOf(uint64_t word) noexcept
{
    return static_cast<uint32_t>(word >> generationShift);
}

/** Nothing is left to stream once the next read would start at or past the end of a sample that
    does not loop. */
bool streamEndsAt(const NXSample& sample, uint64_t nextLoad) noexcept
{
    return sample.useLoop == 0 && nextLoad >= static_cast<uint64_t>(std::max<int64_t>(sample.end, 0));
}

size_t floatsPerHalf(int frames, int channels) noexcept
{
    return static_cast<size_t>(frames) * static_cast<size_t>(channels);
}

float streamMemoryMiB(int frames, int channels) noexcept
{
    return static_cast<float>(2.0 * static_cast<double>(floatsPerHalf(frames, channels)) * sizeof(float) /
                              (1024.0 * 1024.0));
}
} // namespace

size_t NXDSVoice::bufferFloats(const NXInstrument& owner) noexcept
{
    // Each half has room for the two frames after it too: a refill reads them in the same call.
    const int frames = NXSamplePool::usableHeadLength(owner.streamBufferSize) + 2;
    return 2 * floatsPerHalf(frames, std::max(owner.numChannels, 1));
}

NXDSVoice::NXDSVoice(NXInstrument& owner, Listener* voiceListener, NXSampleMemory& block)
    : NXVoice(owner, voiceListener), streamHalfSize(NXSamplePool::usableHeadLength(owner.streamBufferSize)),
      numChannels(std::max(owner.numChannels, 1))
{
    // The block's pages stay untouched until a refill writes them: a voice plays only frames a
    // refill has written, and an instance whose voices never stream holds none of them.
    for (auto& half : buffers)
        if ((half = block.take(bufferFloats(owner) / 2)) == nullptr)
            throw std::bad_alloc();
    instrument.streamMemory.store(instrument.streamMemory.load(std::memory_order_relaxed) +
                                      streamMemoryMiB(streamHalfSize, numChannels),
                                  std::memory_order_relaxed);
}

NXDSVoice::~NXDSVoice()
{
    instrument.streamMemory.store(instrument.streamMemory.load(std::memory_order_relaxed) -
                                      streamMemoryMiB(streamHalfSize, numChannels),
                                  std::memory_order_relaxed);
}

bool NXDSVoice::prepare(NXSample* newSample, const VoiceConfig& newConfig, const NXEnvelopeConfig& newEnvelope,
                        int newKind, int newLayer) noexcept
{
    // The halves hold numChannels floats per frame: a wider sample would not fit.
    if (newSample != nullptr && newSample->getNumChannels() > numChannels)
        return false;
    if (!NXVoice::prepare(newSample, newConfig, newEnvelope, newKind, newLayer))
        return false;

    window = -1;
    bufferIndex = -1;
    loaded = lateNoted = false;
    lastFrame = {};
    streams = sample->streaming;
    sampleChannels = sample->getNumChannels();
    readStart = 0;
    nextWindowAt = std::numeric_limits<double>::infinity();
    readBuffer = nullptr;
    if (!streams)
    {
        selectBuffer();
        return true; // held whole: the voice reads it from memory like a memory voice
    }

    int state = sample->headState.load(std::memory_order_acquire);
    if (state == NXSample::headFilled)
        sample->headState.compare_exchange_strong(state, NXSample::headShared, std::memory_order_acq_rel);
    const bool headless = state == NXSample::headToFill;
    // Each voice keeps the window arithmetic it started with, whatever later voices do to the head.
    origin = headless ? 0 : static_cast<uint64_t>(sample->headLength);
    nextWindowAt = static_cast<double>(origin);
    if (!headless)
    {
        // The head is published (its state read above): a head still to be made is not touched.
        selectBuffer();
        if (origin > 0)
            getAudioSamples(origin - 1, lastFrame[0], lastFrame[1]);
    }

    generation = (generation + 1) & generationMask;
    streamStart.store(headless ? 0 : sample->headEnd, std::memory_order_relaxed);
    streamSample.store(sample, std::memory_order_release);
    request.store(static_cast<uint64_t>(generation) << generationShift, std::memory_order_release);
    if (position >= nextWindowAt)
        enterWindows();
    NXDSHelper::signal();
    return true;
}

void NXDSVoice::releaseSample() noexcept
{
    // The disk thread lets go of the packed file at its next pass.
    streamSample.store(nullptr, std::memory_order_release);
    NXDSHelper::signal();
}

uint64_t NXDSVoice::getLoadedWindows() const noexcept
{
    const uint64_t word = progress.load(std::memory_order_acquire);
    return generationOf(word) == generation ? (word & windowMask) : 0;
}

bool NXDSVoice::streamEnded() const noexcept
{
    const uint64_t word = progress.load(std::memory_order_acquire);
    return generationOf(word) == generation && (word & endedBit) != 0;
}

bool NXDSVoice::windowLoaded() noexcept
{
    if (!loaded)
        loaded = getLoadedWindows() > static_cast<uint64_t>(window);
    return loaded;
}

void NXDSVoice::postRequest() noexcept
{
    if (streamEnded())
        return;
    request.store((static_cast<uint64_t>(generation) << generationShift) | static_cast<uint64_t>(window),
                  std::memory_order_release);
    NXDSHelper::signal();
}

void NXDSVoice::enterWindows() noexcept
{
    const auto halfFrames = static_cast<uint64_t>(streamHalfSize);
    if (window < 0)
    {
        window = 0;
        windowStart = origin;
        bufferIndex = 0;
        selectBuffer();
    }
    while (position >= static_cast<double>(windowStart + halfFrames))
    {
        // The half just finished goes back to the disk thread for the window after the next one;
        // its last frame stays behind for the interpolation across the seam.
        lastFrame = {};
        if (loaded)
            getAudioSamples(halfFrames - 1, lastFrame[0], lastFrame[1]);
        ++window;
        windowStart += halfFrames;
        bufferIndex = static_cast<int>(window & 1);
        selectBuffer();
        loaded = lateNoted = false;
        postRequest();
    }
    readStart = windowStart;
    nextWindowAt = static_cast<double>(windowStart + halfFrames);
}

void NXDSVoice::updateVoicePos() noexcept
{
    position += step;
    if (position >= nextWindowAt)
        enterWindows();
}

bool NXDSVoice::waitForWindow() noexcept
{
    if (windowLoaded())
        return true;
    if (!instrument.rendersOffline())
    {
        // Real time never waits: the window plays as silence until its refill is there.
        lateRefills += lateNoted ? 0 : 1;
        lateNoted = true;
        return false;
    }
    // Without a disk thread nothing would ever arrive: the window then plays as silence. The passes
    // are counted before each look, so a pass that loads the window after the look ends the wait.
    for (uint64_t seen = NXDSHelper::passesEnded(); !windowLoaded() && !streamEnded() && NXDSHelper::isRunning();
         seen = NXDSHelper::passesEnded())
        NXDSHelper::awaitPassAfter(seen, offlineWait);
    return loaded;
}

NXVoice::Readable NXDSVoice::readable() noexcept
{
    // A window not loaded yet is read frame by frame: each frame asks again, as it plays silence.
    if ((!loaded && window >= 0 && !waitForWindow()) || readBuffer == nullptr)
        return {};
    return { readBuffer, readStart, readLength, sampleChannels };
}

void NXDSVoice::processFrameHelper(double framePosition, float& left, float& right) noexcept
{
    if (!loaded && window >= 0 && !waitForWindow())
        return;
    const auto frame = static_cast<uint64_t>(framePosition);
    const double fraction = framePosition - static_cast<double>(frame);
    const uint64_t column = frame - readStart;
    if (column + prefetchFrames < readLength && readBuffer != nullptr)
        __builtin_prefetch(readBuffer + (column + prefetchFrames) * static_cast<uint64_t>(sampleChannels));
    if (fraction == 0.0 || std::abs(fraction) < 0x1p-52)
        getAudioSamples(column, left, right);
    else
        resample(column, static_cast<float>(fraction), left, right);
}

void NXDSVoice::selectBuffer() noexcept
{
    if (window >= 0)
    {
        readBuffer = buffers[bufferIndex];
        readLength = static_cast<uint64_t>(streamHalfSize);
        return;
    }
    readBuffer = sample->data; // published before the voice started (see prepare)
    readLength = streams ? static_cast<uint64_t>(sample->headLength) : sample->getNumFrames();
}

void NXDSVoice::getAudioSamples(uint64_t column, float& left, float& right) noexcept
{
    if (readBuffer == nullptr || column >= readLength)
        return;
    if (sampleChannels == 2)
    {
        left = readBuffer[2 * column];
        right = readBuffer[2 * column + 1];
    }
    else
        left = right = readBuffer[column];
}

const NXDSVoice::Frames& NXDSVoice::framesAfterBuffer() const noexcept
{
    return window >= 0 ? nextFrames[bufferIndex] : sample->tail;
}

void NXDSVoice::resample(uint64_t column, float fraction, float& left, float& right) noexcept
{
    // Nearly every frame has all four neighbours inside the buffer it reads.
    if (column > 0 && column + 2 < readLength && readBuffer != nullptr)
    {
        const float* y = readBuffer + (column - 1) * static_cast<uint64_t>(sampleChannels);
        if (sampleChannels == 2)
        {
            left = interpolate(y[0], y[2], y[4], y[6], fraction);
            right = interpolate(y[1], y[3], y[5], y[7], fraction);
        }
        else
            left = right = interpolate(y[0], y[1], y[2], y[3], fraction);
        return;
    }

    float l[4] = {}, r[4] = {}; // frames c - 1 .. c + 2
    if (column > 0)
        getAudioSamples(column - 1, l[0], r[0]);
    else if (window >= 0)
    {
        l[0] = lastFrame[0];
        r[0] = lastFrame[1];
    }
    else
        getAudioSamples(0, l[0], r[0]); // before the head's first frame: the frame itself

    const Frames& after = framesAfterBuffer();
    const bool stereo = sampleChannels == 2;
    const auto readAfter = [&](int k, float& lk, float& rk)
    {
        lk = after[static_cast<size_t>(stereo ? 2 * k : k)];
        rk = stereo ? after[static_cast<size_t>(2 * k + 1)] : lk;
    };
    // Past the end of the buffer the frames come from the two kept after it: no linear fall-back.
    for (int k = 1; k < 4; ++k)
    {
        const uint64_t at = column + static_cast<uint64_t>(k - 1);
        if (at < readLength)
            getAudioSamples(at, l[k], r[k]);
        else if (at < readLength + 2)
            readAfter(static_cast<int>(at - readLength), l[k], r[k]);
    }
    left = interpolate(l[0], l[1], l[2], l[3], fraction);
    right = stereo ? interpolate(r[0], r[1], r[2], r[3], fraction) : left;
}

void NXDSVoice::serveRequests()
{
    if (streamSample.load(std::memory_order_relaxed) == nullptr)
        return; // free: nothing to load, no file to keep
    // The request first: a sample read after it is at least as new as the note it names.
    const uint64_t word = request.load(std::memory_order_acquire);
    NXSample* streamed = streamSample.load(std::memory_order_acquire);
    if (streamed == nullptr)
        return;
    NXDSHelper::holdFile(streamed->reader.getFile());
    const uint32_t wantedGeneration = generationOf(word);
    if (wantedGeneration != servedGeneration)
        restart(*streamed, wantedGeneration);
    // Windows finished by the voice, plus the two halves ahead of it.
    const uint64_t wanted = (word & windowMask) + 2;
    while (loadedWindows < wanted)
    {
        fillDSBuffer(*streamed, static_cast<int>(loadedWindows & 1));
        ++loadedWindows;
        publishProgress();
    }
}

void NXDSVoice::restart(NXSample& streamed, uint32_t newGeneration)
{
    servedGeneration = newGeneration;
    loadedWindows = 0;
    nextLoad = streamStart.load(std::memory_order_relaxed);
    ended = streamEndsAt(streamed, nextLoad);
}

void NXDSVoice::publishProgress() noexcept
{
    progress.store((static_cast<uint64_t>(servedGeneration) << generationShift) | (ended ? endedBit : 0) |
                       (loadedWindows & windowMask),
                   std::memory_order_release);
}

void NXDSVoice::fillDSBuffer(NXSample& streamed, int half)
{
    const auto read = [&](float* dst, uint64_t from, uint64_t frames)
    {
        return streamed.reader.readFrames(dst, from, frames, streamed.useLoop, static_cast<int>(streamed.loopStart),
                                          static_cast<int>(streamed.loopEnd));
    };
    const auto halfFrames = static_cast<uint64_t>(streamHalfSize);
    const auto channels = static_cast<uint64_t>(streamed.getNumChannels());
    float* target = buffers[half];
    Frames& after = nextFrames[half];
    const uint64_t from = nextLoad;
    uint64_t next = from;
    // What a read does not deliver (the end of the data, or a file that cannot be read) plays as
    // silence, and the window counts as loaded all the same, so that no offline wait hangs on it.
    if (streamed.useLoop == 0)
    {
        // One read for the half and the two frames after it (the buffer has room for them).
        const uint64_t delivered = read(target, from, halfFrames + 2) - from;
        std::fill(target + delivered * channels, target + (halfFrames + 2) * channels, 0.0f);
        std::copy(target + halfFrames * channels, target + (halfFrames + 2) * channels, after.begin());
        next = from + std::min(delivered, halfFrames);
    }
    else
    {
        // A looped read may wrap at the loop end, and so may the two frames after it.
        next = read(target, from, halfFrames);
        if (next == from)
            std::fill(target, target + halfFrames * channels, 0.0f);
        after.fill(0.0f);
        read(after.data(), next, 2);
    }
    streamed.streamPos = next;
    nextLoad = next;
    ended = streamEndsAt(streamed, next);
    if (from == 0 && loadedWindows == 0)
        makeHead(streamed, half, next);
}

void NXDSVoice::makeHead(NXSample& streamed, int half, uint64_t headEnd)
{
    // Only a sample still waiting for its head, and only when a half is exactly a head long.
    if (streamed.headState.load(std::memory_order_acquire) != NXSample::headToFill || streamed.data != nullptr ||
        streamed.headEnd != 0 || streamed.headLength != streamHalfSize)
        return;
    const size_t floats = floatsPerHalf(streamHalfSize, streamed.getNumChannels());
    streamed.filledHead = std::make_unique<float[]>(floats);
    std::copy(buffers[half], buffers[half] + floats, streamed.filledHead.get());
    streamed.data = streamed.filledHead.get();
    streamed.tail = nextFrames[half];
    streamed.headEnd = headEnd;
    NXSamplePool::addMemoryBytes(static_cast<int64_t>(floats * sizeof(float)));
    streamed.headState.store(NXSample::headFilled, std::memory_order_release);
}
