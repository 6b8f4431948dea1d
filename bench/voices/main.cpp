// zorv-bench-voices: the cost of rendering sampled voices from memory through the instrument.
//
//   zorv-bench-voices
//
// Plays a dense passage on a generated library: six-string strums (an open E chord on the sustain
// groups, down and up strokes 2 ms apart per string) every sixteenth note at 120 BPM for 30 s, so
// the voice pool fills and steals. Prints, for 64 and 128 voices and blocks of 64 and 256 frames,
// the realtime factor, the nanoseconds per active voice and output frame, and the cost of one
// block while no voice sounds. Notes start at the first frame of the block they fall in. It also
// counts the heap allocations made while notes start and blocks render (there should be none).

#include "BenchLibrary.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXUtility.h"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace
{
std::atomic<long> renderAllocations { 0 };
thread_local bool rendering = false;
} // namespace

void* operator new(std::size_t bytes)
{
    if (rendering)
        ++renderAllocations;
    if (void* memory = std::malloc(bytes != 0 ? bytes : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double passageSeconds = 30.0;
constexpr double sixteenthSeconds = 60.0 / 120.0 / 4.0;
constexpr double strokeGapSeconds = 0.002;
constexpr int sustainBase = 88; // group = base - string
constexpr int chord[6] = { 40, 47, 52, 56, 59, 64 };
constexpr int idleBlocks = 20000;

struct NoteEvent
{
    int64_t frame;
    int string;
    int velocity;
};

std::vector<NoteEvent> strumPassage()
{
    std::vector<NoteEvent> events;
    const int strums = static_cast<int>(passageSeconds / sixteenthSeconds);
    for (int s = 0; s < strums; ++s)
        for (int k = 0; k < 6; ++k)
        {
            const bool down = s % 2 == 0;
            const int string = down ? k : 5 - k;
            const double at = s * sixteenthSeconds + k * strokeGapSeconds;
            events.push_back({ static_cast<int64_t>(at * sampleRate), string, down ? 110 : 80 });
        }
    return events;
}

double nanosSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

struct Result
{
    double realtimeFactor;
    double nsPerVoiceFrame;
    double meanVoices;
};

void prepare(NXInstrument& instrument)
{
    instrument.name = "ZORVNk";
    instrument.setSampleRate(static_cast<float>(sampleRate));
    instrument.velocityThresholds = { 95, 63, 31 };
}

Result renderPassage(int polyphony, int blockSize, const std::vector<NoteEvent>& events)
{
    NXInstrument instrument(65536, NXSamplePool::getInstance(), nullptr, polyphony, false);
    prepare(instrument);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* outputs[2] = { left.data(), right.data() };
    instrument.setSamplesPerBlock(blockSize);

    const auto totalFrames = static_cast<int64_t>(passageSeconds * sampleRate);
    size_t next = 0;
    double voiceFrames = 0.0, renderNanos = 0.0;
    for (int64_t frame = 0; frame < totalFrames; frame += blockSize)
    {
        const auto start = std::chrono::steady_clock::now();
        rendering = true;
        for (; next < events.size() && events[next].frame < frame + blockSize; ++next)
        {
            NXCtrlMsg msg;
            msg.type = NXCtrlMsg::NoteOn;
            msg.ext.group = sustainBase - events[next].string;
            msg.ext.note = chord[events[next].string];
            msg.ext.velocity = events[next].velocity;
            instrument.voiceModule.configVoices(msg);
        }
        const auto sounding = static_cast<double>(instrument.voiceModule.activeVoices.size());
        instrument.renderBlock(outputs, 2, blockSize);
        rendering = false;
        renderNanos += nanosSince(start);
        voiceFrames += (sounding + static_cast<double>(instrument.voiceModule.activeVoices.size())) / 2.0 * blockSize;
    }
    return { passageSeconds * 1.0e9 / renderNanos, renderNanos / voiceFrames,
             voiceFrames / static_cast<double>(totalFrames) };
}

double idleBlockNanos(int polyphony, int blockSize)
{
    NXInstrument instrument(65536, NXSamplePool::getInstance(), nullptr, polyphony, false);
    prepare(instrument);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* outputs[2] = { left.data(), right.data() };
    instrument.setSamplesPerBlock(blockSize);
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < idleBlocks; ++b)
        instrument.renderBlock(outputs, 2, blockSize);
    return nanosSince(start) / idleBlocks;
}
} // namespace

int main()
{
    ZorvMakeOptions options;
    options.sets = { "ZORVNk" };
    const BenchLibrary library(options);
    if (!NXUtility::hasInited)
    {
        fillPowerOf2Table();
        NXUtility::hasInited = true;
    }
    NXSamplePool* pool = NXSamplePool::getInstance();
    {
        NXInstrument loader(65536, pool, nullptr, 1, false);
        if (pool->addDB(library.configPath("ZORVNk"), "ZORVNk", 65536, &loader) != 0)
        {
            std::fprintf(stderr, "zorv-bench-voices: the generated set did not load\n");
            return 1;
        }
    }

    const auto events = strumPassage();
    std::printf("%zu notes in %.0f s (six-string strums every sixteenth at 120 BPM)\n", events.size(), passageSeconds);
    std::printf("voices  block  realtime x  mean voices  ns/voice/frame  idle block ns\n");
    renderAllocations = 0;
    for (int polyphony : { 64, 128 })
        for (int blockSize : { 64, 256 })
        {
            const Result r = renderPassage(polyphony, blockSize, events);
            std::printf("%6d  %5d  %10.1f  %11.1f  %14.2f  %13.0f\n", polyphony, blockSize, r.realtimeFactor,
                        r.meanVoices, r.nsPerVoiceFrame, idleBlockNanos(polyphony, blockSize));
        }
    std::printf("heap allocations while notes started and blocks rendered: %ld\n", renderAllocations.load());
    pool->removeDB("ZORVNk");
    return renderAllocations == 0 ? 0 : 2;
}
