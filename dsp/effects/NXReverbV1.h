#pragma once
// The effects rack's convolution reverb: four embedded stereo responses and a user response read
// from a WAV file. Its controls reshape the response itself (room size, a 160 Hz low shelf, a
// 5 kHz high shelf, a pre-delay of silence in front); each new response is loaded into the engine
// that is not playing, which then plays from the next block.
//
// Threads: the setters store settings and ask the effects worker for a reload (reshaping and
// loading allocate); the worker loads the idle engine and switches engines; the audio thread only
// convolves, fades and adds. Engines are loaded off the audio thread and take blocks of any
// length; longer blocks than prepared are scaled into the scratch buffer in chunks.

#include "dsp/convolution/NXIRData.h"
#include "dsp/convolution/PartitionedConvolution.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/framework/NXFade.h"
#include "dsp/framework/NXWaveSimple.h"
#include <array>
#include <atomic>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

class NXReverbV1
{
public:
    static constexpr int numResponses = 4;
    static constexpr int userType = 4;
    /** Longest user response accepted, in seconds at its own rate. */
    static constexpr double maxUserSeconds = 20.0;

    NXReverbV1();

    /** Loads the engines on the first call, and again when the rate or the block size grows; not
        on the audio thread. Before the first call the reverb is silent and settings only stored. */
    void prepareToPlay(float rate, int blockSize);
    void setSampleRate(float rate);

    // Settings, from the thread that sets parameters (the audio callback included).
    void setReverbOn(bool on) noexcept;
    void setLowShelfOn(bool on) noexcept;
    void setHighShelfOn(bool on) noexcept;
    void setIRType(int type) noexcept;
    void setReverbSize(int size) noexcept;
    void setPreDelay(int ms) noexcept;
    void setLowShelfGain(float dB) noexcept;
    void setHighShelfGain(float dB) noexcept;
    void setVolumeGain(float dB) noexcept;
    void setSend(float dB) noexcept;
    void setSendLocked(bool locked) noexcept { sendLocked = locked; }
    /** The rack switched on: the playing engine forgets its tail at the next block. */
    void requestEngineReset() noexcept { resetRequested = true; }
    /** The rack switched off: the output fades out over 0.1 s from the next block. */
    void startFadeOut() noexcept { fadeRequested = true; }
    /** While false (a state or preset is being applied) settings are stored but nothing reloads. */
    void setPrepared(bool on) noexcept;
    /** Names the user response (type 4); the worker reads it. */
    void loadUserIR(const juce::String& path);

    /** Worker: reads a named user file and reloads the response when asked. */
    void service();
    /** Whether service has work: a user file to read or a reload asked for (any thread, lock-free). */
    bool needsService() const noexcept { return userFileDue.load() || reloadDue.load(); }
    /** Offline renders only (it may wait): returns once the worker has served every reload asked
        for, so that a render places a response change at the same sample every time. */
    void awaitServiceOffline() noexcept;
    /** Reshapes the current type's response and loads it into the idle engine; not on the audio thread. */
    void reloadResponse();

    bool isOn() const noexcept { return reverbOn.load(std::memory_order_relaxed); }
    /** True from switching off until the fade-out has ended. */
    bool isFadingOut() const noexcept { return fadeRequested.load() || fadeOut.isRunning(); }
    /** Convolves 1 or 2 input channels into the output (wet only). Audio thread. */
    void process(const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    float getInputGain() const noexcept { return inputGain.load(); }
    int getPlayingEngine() const noexcept { return playingEngine.load(); }
    /** Samples of the response the playing engine convolves with; 0 before the reverb was prepared. */
    int getResponseLength() const noexcept
    {
        return (playingEngine.load() == 0 ? engineA : engineB).getResponseLength();
    }
    int getPreDelaySamples() const noexcept { return preDelaySamples.load(); }
    /** The reverb page's picture of a type's response: a copy of it reshaped with the current size
        and shelves, from its first sample (the pre-delay area left out), channel 0 only. False when
        the type has no response (type 4 before a user file was read). Message thread; never the
        buffers the worker reshapes or the engines play. */
    bool responseForDisplay(int type, juce::AudioBuffer<float>& response, float& sampleRate);
    bool isSendLocked() const noexcept { return sendLocked.load(); }
    /** The last user file's outcome, for the reverb page: empty when it was read. */
    juce::String getUserIRStatus() const;

    std::array<NXWaveHistory, 4> histories;
    std::atomic<bool> historiesOn { false };
    std::vector<std::unique_ptr<NXIRData>> responses;
    static const std::array<float, 5> typeGains;
    static const std::array<const char*, 5> typeLabels;

private:
    PartitionedConvolution& engine(int k) noexcept { return k == 0 ? engineA : engineB; }
    void recomputeInputGain() noexcept;
    void requestReload() noexcept;
    void loadIRToConvolver(int type);
    /** Sleeps until the audio thread is not in a block on engine e. */
    void waitUntilLeft(int e) const;
    void readUserFile(const juce::String& path);
    void convolve(int e, const float* const* input, float* const* output, int numChannels, int n) noexcept;
    void updateHistories(const float* const* input, float* const* output, int numChannels, int n) noexcept;

    PartitionedConvolution engineA, engineB;
    std::atomic<int> playingEngine { 1 };
    std::atomic<int> engineInUse { -1 };
    juce::dsp::ProcessSpec spec { 0.0, 512, 2 };
    std::atomic<float> inputGain { 1.0f };
    BiquadFilter lowShelf, highShelf;
    std::atomic<int> preDelaySamples { 0 };
    std::atomic<bool> prepared { false }, sendLocked { false };
    juce::AudioBuffer<float> scratch;
    NXFadeOut fadeOut { decibelFade, 0.1f };
    std::atomic<bool> fadeRequested { false }, resetRequested { false };
    std::atomic<int> type { 2 }, roomSize { 100 }, preDelayMs { 0 };
    std::atomic<float> lowShelfGain { 0.0f }, highShelfGain { 0.0f }, send { -9.0f }, volume { 0.0f };
    std::atomic<bool> lowShelfOn { false }, highShelfOn { false }, reverbOn { false };
    std::atomic<bool> reloadDue { false }, userFileDue { false };
    /** Raised by the worker before it takes a due flag and lowered once it served it. */
    std::atomic<bool> serving { false };
    juce::CriticalSection userPathLock; // worker and parameter threads only
    /** Orders the worker's reloads with the preparing thread's; never taken by the audio thread. */
    juce::CriticalSection responseLock;
    juce::String userPath, userStatus;
    int area = 96000;
    int historyCounter = 0;
};
