// zorv-bench-voices: the cost of rendering sampled voices through the instrument, from memory and
// streamed from disk.
//
//   zorv-bench-voices
//   zorv-bench-voices --count
//
// Plays a dense passage on a generated library: six-string strums (an open E chord on the sustain
// groups, down and up strokes 2 ms apart per string) every sixteenth note at 120 BPM, so the voice
// pool fills and steals. It renders at 48 kHz from the library's 44.1 kHz samples, so that every
// voice interpolates (at 44.1 kHz the chord's notes that have a sample of their own would only copy
// frames). Each run is paced at real time, as a host plays (the host renders in real
// time: streaming voices never wait for the disk). Prints, for 64 and 128 voices and blocks of 32,
// 64, 256 and 1024 frames, side by side for memory and streaming voices: the realtime factor of the render
// (seconds of audio per second of audio-thread time) and the nanoseconds per active voice and output
// frame; for streaming also its cost relative to memory, the disk-streaming thread's CPU time as a
// share of the render's, and the refills that came late (a voice reached the window before its
// refill and played silence). Then the cost of one block while no voice sounds. Notes start at the
// first frame of the block they fall in. It also counts the heap allocations made while notes start
// and blocks render (there should be none).
//
// Times on a shared machine move from run to run; instruction counts do not. --count renders a
// short passage of every case unpaced (streaming voices wait for the disk, as in an offline render),
// then empty blocks, and prints each case's voice frames (or blocks), for
// bench/voices/instructions.sh, which counts the instructions of NXInstrument::renderBlock under
// valgrind's callgrind (built with valgrind's header, each case ends its counts).

#include "BenchLibrary.h"
#include "FakeHost.h"
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZORV_HAS_CALLGRIND 1
#else
#define ZORV_HAS_CALLGRIND 0
#endif
#include "engine/NXDSHelper.h"
#include "engine/NXDSVoice.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "music/NXUtility.h"
#include "platform/NXPosixStreamThreadLayer.h"
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <thread>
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
constexpr double sampleRate = 48000.0;
constexpr double passageSeconds = 6.0;
constexpr double countedSeconds = 2.0;
constexpr double sixteenthSeconds = 60.0 / 120.0 / 4.0;
constexpr double strokeGapSeconds = 0.002;
constexpr int sustainBase = 88; // group = base - string
constexpr int chord[6] = { 40, 47, 52, 56, 59, 64 };
constexpr int idleBlocks = 20000;
constexpr int countedIdleBlocks = 1000;
constexpr int memoryHeadLength = 65536;
constexpr int streamHalfSize = 8192; // the settings' default BufSize

struct NoteEvent
{
    int64_t frame;
    int string;
    int velocity;
};

std::vector<NoteEvent> strumPassage(double seconds)
{
    std::vector<NoteEvent> events;
    const int strums = static_cast<int>(seconds / sixteenthSeconds);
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
    double diskShare; // disk-streaming thread CPU time / render time
    int lateRefills;
};

void prepare(NXInstrument& instrument)
{
    instrument.name = "ZORVNk";
    instrument.setSampleRate(static_cast<float>(sampleRate));
    instrument.velocityThresholds = { 95, 63, 31 };
}

/** CPU time of a thread: the render and the disk thread are measured alike, and time the thread
    spends waiting for a processor that other programs hold does not count. */
double cpuNanos(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1.0e9 + static_cast<double>(now.tv_nsec);
}

double diskThreadCpuNanos()
{
    auto* thread = dynamic_cast<NXPosixStreamThread*>(NXDSHelper::threadHandle_.get());
    clockid_t clock {};
    return thread != nullptr && pthread_getcpuclockid(thread->getNativeHandle(), &clock) == 0 ? cpuNanos(clock) : 0.0;
}

int lateRefills(const NXInstrument& instrument)
{
    int late = 0;
    for (int v = 0; v < instrument.voiceModule.getVoiceCount(); ++v)
        if (const auto* voice = dynamic_cast<const NXDSVoice*>(instrument.voiceModule.getVoice(v)))
            late += voice->getLateRefills();
    return late;
}

void startNotes(NXInstrument& instrument, const std::vector<NoteEvent>& events, size_t& next, int64_t blockEnd)
{
    for (; next < events.size() && events[next].frame < blockEnd; ++next)
    {
        NXCtrlMsg msg;
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.group = sustainBase - events[next].string;
        msg.ext.note = chord[events[next].string];
        msg.ext.velocity = events[next].velocity;
        instrument.voiceModule.configVoices(msg);
    }
}

Result renderPassage(bool streaming, int polyphony, int blockSize, const std::vector<NoteEvent>& events,
                     NXPluginExtAPI* host = nullptr)
{
    const bool paced = host == nullptr;
    NXInstrument instrument(streaming ? streamHalfSize : memoryHeadLength, NXSamplePool::getInstance(), host, polyphony,
                            streaming);
    prepare(instrument);
    NXDSHelper::addInstrument(&instrument);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* outputs[2] = { left.data(), right.data() };
    instrument.setSamplesPerBlock(blockSize);

    const double seconds = static_cast<double>(events.size()) / 6.0 * sixteenthSeconds;
    const auto totalFrames = static_cast<int64_t>(seconds * sampleRate);
    size_t next = 0;
    double voiceFrames = 0.0, renderNanos = 0.0;
    const double diskBefore = diskThreadCpuNanos();
    const auto passageStart = std::chrono::steady_clock::now();
    for (int64_t frame = 0; frame < totalFrames; frame += blockSize)
    {
        const double start = cpuNanos(CLOCK_THREAD_CPUTIME_ID);
        rendering = true;
        startNotes(instrument, events, next, frame + blockSize);
        const auto sounding = static_cast<double>(instrument.voiceModule.activeVoices.size());
        instrument.renderBlock(outputs, 2, blockSize);
        rendering = false;
        renderNanos += cpuNanos(CLOCK_THREAD_CPUTIME_ID) - start;
        voiceFrames += (sounding + static_cast<double>(instrument.voiceModule.activeVoices.size())) / 2.0 * blockSize;
        // Real time: the next block is due when this one has played.
        if (paced)
            std::this_thread::sleep_until(passageStart +
                                          std::chrono::duration<double>((frame + blockSize) / sampleRate));
    }
    const double diskNanos = diskThreadCpuNanos() - diskBefore;
    instrument.voiceModule.stopAllVoices();
    NXDSHelper::removeInstrument(&instrument);
    return { seconds * 1.0e9 / renderNanos, renderNanos / voiceFrames, voiceFrames / static_cast<double>(totalFrames),
             diskNanos / renderNanos, lateRefills(instrument) };
}

double idleBlockNanos(int polyphony, int blockSize, int blocks = idleBlocks)
{
    NXInstrument instrument(65536, NXSamplePool::getInstance(), nullptr, polyphony, false);
    prepare(instrument);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    float* outputs[2] = { left.data(), right.data() };
    instrument.setSamplesPerBlock(blockSize);
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
        instrument.renderBlock(outputs, 2, blockSize);
    return nanosSince(start) / blocks;
}

/** Loads the generated set for one mode: samples held whole, or heads preloaded for streaming. */
bool loadSet(const BenchLibrary& library, bool streaming)
{
    NXInstrument loader(streaming ? streamHalfSize : memoryHeadLength, NXSamplePool::getInstance(), nullptr, 1,
                        streaming);
    return NXSamplePool::getInstance()->addDB(library.configPath("ZORVNk"), "ZORVNk",
                                              streaming ? streamHalfSize : memoryHeadLength, &loader) == 0;
}

struct Case
{
    int polyphony;
    int blockSize;
    Result memory;
    Result streamed;
};
} // namespace

/** Ends a counted case: under callgrind its counts go to a file of their own. */
void endCountedCase(const char* label)
{
#if ZORV_HAS_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(label);
#else
    (void)label;
#endif
}

/** Every case rendered unpaced, one after the other, for counting their instructions; prints what
    the counts divide by. */
int countCases(const BenchLibrary& library)
{
    // Renders offline: streaming voices wait for their windows, so that a counted run under valgrind
    // (far slower than real time) renders every frame it would in real time.
    zorvtest::FakeHost host(true);
    for (bool streaming : { false, true })
    {
        if (!loadSet(library, streaming))
            return 1;
        for (int polyphony : { 64, 128 })
            for (int blockSize : { 32, 64, 256, 1024 })
            {
                const auto result = renderPassage(streaming, polyphony, blockSize, strumPassage(countedSeconds), &host);
                const std::string label = std::string(streaming ? "streaming" : "memory") + " " +
                                          std::to_string(polyphony) + " " + std::to_string(blockSize);
                std::printf("%s %.0f %.1f\n", label.c_str(), result.meanVoices * countedSeconds * sampleRate,
                            result.meanVoices);
                endCountedCase(label.c_str());
            }
        NXSamplePool::getInstance()->removeDB("ZORVNk");
    }
    for (int blockSize : { 64, 256 })
    {
        idleBlockNanos(64, blockSize, countedIdleBlocks);
        const std::string label = "idle 0 " + std::to_string(blockSize);
        std::printf("%s %d 0\n", label.c_str(), countedIdleBlocks);
        endCountedCase(label.c_str());
    }
    return 0;
}

int main(int argc, char** argv)
{
    ZorvMakeOptions options;
    options.sets = { "ZORVNk" };
    for (int string = 0; string < 6; ++string)
        options.onlyGroups.push_back(sustainBase - string);
    const BenchLibrary library(options);
    if (!NXUtility::hasInited)
    {
        fillPowerOf2Table();
        NXUtility::hasInited = true;
    }
    if (argc == 2 && std::string(argv[1]) == "--count")
        return countCases(library);
    if (argc != 1)
    {
        std::fprintf(stderr, "usage: zorv-bench-voices [--count]\n");
        return 64;
    }
    std::vector<Case> cases;
    for (int polyphony : { 64, 128 })
        for (int blockSize : { 32, 64, 256, 1024 })
            cases.push_back({ polyphony, blockSize, {}, {} });

    const auto events = strumPassage(passageSeconds);
    NXSamplePool* pool = NXSamplePool::getInstance();
    renderAllocations = 0;
    for (bool streaming : { false, true })
    {
        if (!loadSet(library, streaming))
        {
            std::fprintf(stderr, "zorv-bench-voices: the generated set did not load\n");
            return 1;
        }
        for (auto& c : cases)
            (streaming ? c.streamed : c.memory) = renderPassage(streaming, c.polyphony, c.blockSize, events);
        pool->removeDB("ZORVNk");
    }

    std::printf("%zu notes in %.0f s (six-string strums every sixteenth at 120 BPM), paced at real time; "
                "streaming halves of %d frames\n",
                events.size(), passageSeconds, streamHalfSize);
    std::printf("                   memory voices                  streaming voices\n");
    std::printf("voices  block  realtime x  mean voices  ns/voice/frame  realtime x  ns/voice/frame  x memory  "
                "disk %% of render  late refills\n");
    for (const auto& c : cases)
        std::printf("%6d  %5d  %10.1f  %11.1f  %14.2f  %10.1f  %14.2f  %8.2f  %16.1f  %12d\n", c.polyphony, c.blockSize,
                    c.memory.realtimeFactor, c.memory.meanVoices, c.memory.nsPerVoiceFrame, c.streamed.realtimeFactor,
                    c.streamed.nsPerVoiceFrame, c.streamed.nsPerVoiceFrame / c.memory.nsPerVoiceFrame,
                    100.0 * c.streamed.diskShare, c.streamed.lateRefills);
    std::printf("voices  block  idle block ns\n");
    for (const auto& c : cases)
        std::printf("%6d  %5d  %13.0f\n", c.polyphony, c.blockSize, idleBlockNanos(c.polyphony, c.blockSize));
    std::printf("heap allocations while notes started and blocks rendered: %ld\n", renderAllocations.load());
    return renderAllocations == 0 ? 0 : 2;
}
