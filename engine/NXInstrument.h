#pragma once
// The root of the sample engine inside one plug-in instance.
//
// Threads: renderBlock, processMidiEvent, convertMessageToMidi and reset run on the audio thread.
// The parameter list writes the pitch factors, the doubling and cycle switches, the master tuning,
// the polyphony and the velocity table from whatever thread sets a parameter: they are atomics that
// the audio thread reads without a lock. What must change sounding voices (stop them all, re-read
// the hold pedal) is requested from any thread and done by the audio thread at its next block.
// The clock list belongs to the audio thread: clocks are added, removed and ticked only there (an
// onHit may add or remove clocks), so the per-frame walk needs no lock. Other threads touch it only
// while no block is being processed (construction, destruction). The instrument owns the voice module, the block
// buffers, the clock-list entries (clocks themselves only when autoDelete is set), the event list and MIDI out; it
// points to the control module, configurator and effects module that the processor installs.

#include "base/NXCtrlMsg.h"
#include "engine/NXAudioModule.h"
#include "platform/NXRecursiveMutex.h"
#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <string>
#include <vector>

class NXClock;
class NXConfigurator;
class NXControlModule;
class NXFxModuleV1;
class SwitchableAmpProcessor;
class NXPluginExtAPI;
class NXSample;
class NXSamplePool;

namespace zorvtest
{
struct FrameReference; // the frame-by-frame rendering the tests hold the block path to
}

/** A peak-hold level meter of one output channel. */
struct NXLevelMeter
{
    float attack = 0.0f;
    float release = 0.0f;
    float current = 0.0f;
    float level = 0.0f;
    float peakDecay = 0.0f;
    float peak = 0.0f;
    int state = 0; // 0 rising, 1 falling

    void setSampleRate(float sampleRate) noexcept;
    void process(float value) noexcept;
};

class NXInstrument
{
public:
    NXInstrument(int bufferSize, NXSamplePool* pool, NXPluginExtAPI* api, int numVoices = 64, bool shouldStream = true);
    ~NXInstrument();

    void setSampleRate(float rate) noexcept;
    void setSamplesPerBlock(int numFrames);

    void renderBlock(float** outputs, int numChannels, int numFrames) noexcept;
    /** The host renders without a deadline (an export): loads are waited for, not played around. */
    bool rendersOffline() const noexcept;
    void processMidiEvent(NXMidiEvent& event) noexcept;
    void convertMessageToMidi(NXCtrlMsg& msg) noexcept;

    /** Dispatches one built message: control module (unless processed), MIDI echo, voices. */
    void dispatchCtrlMsg(NXCtrlMsg& msg) noexcept;

    /** More clock objects than any control module owns (its own clocks and its pool of delays). */
    static constexpr size_t maxClocks = 128;

    /** Registers a running clock: turnOn, then appended to the list. Audio thread. */
    void addClock(NXClock* clock, double interval, double multiplier, double* step, double start, bool immediate,
                  bool autoDelete, bool followHost);
    void removeClock(NXClock* clock);
    /** Takes a clock off the list without turning it off, for an owner that is being destroyed (a
        clock turning off tells its owner's parameters and processor, which may be gone already);
        false when it was not listed. */
    bool forgetClock(NXClock* clock) noexcept;
    void reset() noexcept;

    /** Any thread: every voice stops at once at the start of the next block. */
    void requestStopAllVoices() noexcept { stopAllVoicesRequested = true; }
    /** Any thread: the sounding voices take the hold pedal's state at the start of the next block. */
    void requestHoldPedalRefresh() noexcept { holdPedalRefreshRequested = true; }
    /** Any thread: every zone starts its cycles again; the audio thread does it at its next block,
        so the counters it advances are never reset under it. */
    void requestCycleReset() noexcept { cycleResetRequested = true; }
    /** A voice's stamp for a start or a steal happening now: voices of one instrument are ordered by
        the frame it happens at, then by their order within that frame, however the frames of a
        block are rendered. */
    uint64_t nextVoiceStamp() noexcept;
    /** The frame of what happens now, counted in frames rendered since the instrument was made. */
    uint64_t stampFrame = 0;
    /** Where in the block being rendered what happens now falls; 0 between blocks, where it
        happens at the next block's first frame. */
    int framesIntoBlock() const noexcept { return static_cast<int>(stampFrame - blockStart); }

    /** Whether a voice sounded during the last block rendered. */
    bool voicesSoundedLastBlock() const noexcept { return voicesSounded; }

    /** Number of frames of the current block (the block buffers may hold more). */
    int getBlockSize() const noexcept { return blockSize; }

    static NXRecursiveMutex instrumentCreateFinishCS_;

    int numChannels;
    bool streaming;
    int streamBufferSize;
    /** The most voices that sound at once (the voice module holds maxVoices). */
    std::atomic<int> polyphony;
    std::string name = "unnamed";
    /** Voices sounding at the end of the last block; the settings page reads it. */
    std::atomic<int> activeVoiceCount { 0 };
    /** MiB of the streaming voices' buffers; the settings page reads it. */
    std::atomic<float> streamMemory { 0.0f };
    float sampleRate = 44100.0f;
    /** The sample the last sustained, harmonic or palm-muted note started; the sample editor's
        refresh selects its row. Only compared there, never followed. */
    std::atomic<NXSample*> lastSample { nullptr };
    std::atomic<bool> doubling { false };
    int extraLayers = 0;
    std::atomic<float> bendFactor { 1.0f };
    std::atomic<float> modWheelFactor { 1.0f };
    std::atomic<float> octaverFactor { 1.0f };
    std::atomic<int> masterTune { 440 };
    int sampleVersion = 0;
    std::atomic<float> velocityGain[128] {};
    std::vector<int> velocityThresholds;
    std::vector<NXMidiEvent> midiEvents;
    std::atomic<int> cycleMode { 0 };
    NXControlModule* controlModule = nullptr;
    NXAudioModule voiceModule;
    NXFxModuleV1* fxModule = nullptr;
    SwitchableAmpProcessor* ampModule = nullptr;
    NXPluginExtAPI* extAPI;
    NXLevelMeter meters[2];
    /** Audio thread, once per block: makes the meters' peaks readable from the editor. */
    void publishMeters() noexcept
    {
        for (int c = 0; c < 2; ++c)
            publishedPeaks[c].store(meters[c].peak, std::memory_order_relaxed);
    }
    /** Any thread: a channel's output peak (linear magnitude) as of the last block. */
    float outputPeak(int channel) const noexcept
    {
        return channel == 0 || channel == 1 ? publishedPeaks[channel].load(std::memory_order_relaxed) : 0.0f;
    }
    std::atomic<float> publishedPeaks[2] {};
    const int* midiChannelMap = nullptr;
    std::vector<std::vector<float*>> blockBuffers;
    NXConfigurator* configurator = nullptr;
    std::vector<NXClock*> clocks;
    /** MIDI out of the current block. Its storage is reserved when preparing and never grows on the
        audio thread: what does not fit is dropped and counted. */
    juce::MidiBuffer midiOutBuffer;
    /** Bytes one 3-byte event takes in a MidiBuffer (position, size, bytes). */
    static constexpr size_t midiOutEventBytes = sizeof(int32_t) + sizeof(uint16_t) + 3;
    /** The room MIDI out reserves for a block of this many frames. */
    static size_t midiOutBytesFor(int frames) noexcept;
    /** Events MIDI out dropped because a block sent more than its reserved room; any thread reads it. */
    std::atomic<uint32_t> midiOutDropped { 0 };
    int frameIndex = 0;
    int frameCounter = 0;

private:
    /** Bytes reserved in midiOutBuffer. */
    size_t midiOutCapacity = 0;

    friend struct zorvtest::FrameReference;

    /** The sums of one layer's voices: bus A and bus B, left and right, a block each. */
    struct LayerBuses
    {
        float* aLeft;
        float* aRight;
        float* bLeft;
        float* bRight;
    };

    void freeBlockBuffers();
    void tickClocks() noexcept;
    void retireClock(NXClock* clock) noexcept;
    bool clockFiresNext() const noexcept;
    void advanceFrameCounter(int frames) noexcept;
    /** The first frame at or after from at which a MIDI event is due; numFrames when none is. */
    int nextEventFrame(int from, int numFrames) const noexcept;
    /** Runs frame start's events and clocks and ticks the quiet frames after it; returns the end of
        the stretch of frames that no event or clock interrupts. */
    int beginStretch(int start, int numFrames) noexcept;
    void mixVoices(int start, int numFrames) noexcept;
    void writeStretch(float** outputs, int numOutputs, int start, int end) noexcept;
    void applyVoiceRequests() noexcept;
    LayerBuses buses(int layer) noexcept;

    int blockSize = 0;
    int blockCapacity = 0;
    uint64_t blockStart = 0; // frames rendered before this block
    uint64_t stampSequence = 0;
    std::vector<float> busMemory; // per layer: bus A left, right, bus B left, right; blockCapacity each
    std::atomic<bool> stopAllVoicesRequested { false };
    std::atomic<bool> holdPedalRefreshRequested { false };
    std::atomic<bool> cycleResetRequested { false };
    std::atomic<bool> voicesSounded { false };
};
