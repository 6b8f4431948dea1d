#pragma once
// The effects rack of one instance: compressor, eight-band EQ with its analyser, tempo-synced
// delay and convolution reverb, run once per block after the amp by the configurator's FX hook
// (process). It also keeps the doubling delay of the right channel and the filters and delay line
// of the Stereo sound mode, which the configurator runs on the instrument's sum before the amp.
//
//   block ─▶ doubling ─▶ compressor ─▶ EQ ─┬──────────────────────────────▶ + ─▶ out
//                                          ├─▶ delay ─ wet ─────────────────▶ +
//                                          │        └ send ─┐
//                                          └──────────────▶ + ─▶ reverb ────▶ +
//
// Threads: setters only store settings (they may run on the audio callback under host
// automation); the audio thread applies them at the start of each block; what allocates (the
// compressor's gain table, the delay's longer lines and the backing of their pages, the reverb's
// responses) runs on the module's worker thread. The worker sleeps until the audio thread finds
// work due at the start of a block and wakes it (a semaphore post: no lock), or, for settings
// stored while the host runs no blocks, until a slow poll; an idle instance so costs a few
// wake-ups a second. The audio thread neither allocates nor frees nor locks: blocks are processed
// in slices of at most maxSlice frames, for which every buffer is sized in advance.

#include "dsp/effects/NXCompressorV1.h"
#include "dsp/effects/NXDelayV1.h"
#include "dsp/effects/NXEQV1.h"
#include "dsp/effects/NXReverbV1.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/EQBandFilters.h"
#include "dsp/framework/CircularBuffer.h"
#include "platform/NXBoundedSemaphore.h"
#include <atomic>
#include <mutex>
#include <thread>

class NXInstrument;
class NXParameterList;

class NXFxModuleV1
{
public:
    static constexpr int maxSlice = 512;

    NXFxModuleV1(NXInstrument* instrument, NXParameterList* params);
    virtual ~NXFxModuleV1();

    virtual void init();
    /** Every effect at the instrument's rate (44100 Hz when useDefaultRate); not on the audio thread. */
    virtual void reInit(bool useDefaultRate);
    virtual void reset() {}
    /** Re-times the tempo-synced delay; tempos a host reports without having one are ignored. */
    void updateBPM(double tempo, int denominator);

    /** The FX hook's processing contract, in place on the host's channels. Audio thread. */
    void process(float** channels, int numChannels, int numFrames) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }

    /** "FX-Bypassed": on lets the rack run; off lets the EQ and the reverb fade out first. */
    void setMasterSwitch(bool on);
    /** The doubling delay of the right channel, in milliseconds; the effects stage takes the new
        length at its next block (doublingChanged). */
    void setDoublingDelay(float milliseconds) noexcept;
    /** Runs what the worker would run, at once: the gain table, the delay's lines and the reverb's
        reloads. A pass the worker is in the middle of ends first, so that on return everything
        asked for before the call has been served. Tests and tools that have no time to wait for
        the worker call it. */
    void serviceNow();

    // Written by parameter changes on any thread, read by the audio thread.
    std::atomic<float> doublingSeconds { 0.015f };
    std::atomic<int> doublingFrames { 1 };
    std::atomic<bool> doublingChanged { false };

    NXCompressorV1 compressor;
    NXDelayV1 delay;
    NXReverbV1 reverb;
    NXEQV1 eq;

    /** The Stereo sound mode's side signal: high-passed at 300 Hz, lifted 6 dB above 4 kHz,
        delayed by 2 ms. Touched by the audio thread only, after set-up. */
    HighPassFilter stereoHighPass;
    BiquadFilter stereoShelf;
    CircularBufferMono stereoDelay;

    /** The effects page's editor indices, kept here so they survive the editor (the render thread reads them). */
    std::atomic<int> currentPage { 1 }, requestedPage { 1 };

private:
    void updateDoublingFrames() noexcept;
    void prepareStereoMode();
    void runDoubling(float* right, int numFrames) noexcept;
    bool isRackActive() const noexcept;
    /** Whether the rack runs the delay by the stored switches (any thread): the delay's taps that
        are switched on then write their lines. */
    bool isDelayHeard() const noexcept;
    void processSlice(float* left, float* right, int n) noexcept;
    void workerLoop();
    /** Whether the worker has anything to do (any thread, lock-free). */
    bool needsService() const noexcept;

    const NXInstrument* instrument;
    NXParameterList* parameters;
    float sampleRate = 44100.0f;
    CircularBufferMono doublingLine;
    juce::AudioBuffer<float> wetBuffer, sendBuffer, reverbInput;
    std::atomic<bool> stopping { false };
    /** One wake-up at most is kept: posts while the worker has not yet woken cost no system call. */
    NXBoundedSemaphore workerWake { 1 };
    /** One pass at a time: the worker's and serviceNow's. */
    std::mutex serviceLock;
    std::thread worker;
};
