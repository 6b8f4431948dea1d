#pragma once
// The tempo-synced delay of the effects rack: six echo taps run in parallel on the same input,
// each a stereo line with its own time (whole multiples of a note value), feedback, pan, volume
// and switchable low-cut and high-cut filters on its output. The summed taps leave twice: as the
// wet signal and as the send into the reverb, both divided by the number of enabled taps. While
// two or more taps sound, their right input is 7 ms late.
//
// Threads: setters (parameter thread, or the audio callback under host automation) and updateBPM
// only store settings and bump a generation count; the audio thread applies the settings at the
// start of its next block, so a retime never meets a running tap and nothing is locked.
//
// Each tap's lines hold the echo its settings ask for at the host's rate, not the longest one:
// a few hundred kilobytes instead of megabytes per instance. A longer echo gets longer lines from
// the effects worker (service), which reads the stored settings and offers the lines; the audio
// thread swaps them in when it retimes and hands the old ones back to be freed. A retime whose
// lines are not there yet waits for them (a realtime block at most a few milliseconds; an offline
// render waits for the worker before its block, so the echo starts at the same sample):
//
//   settings ─▶ worker: lines for the need ─▶ [offered] ─▶ audio: retime on them
//            ─▶ [retired] ─▶ worker: free
//
// A line's pages are backed only once they are written, and backing a page is the system clearing
// memory: the audio thread must not be the one to write a page first. The worker has the lines of
// the taps that sound backed whole (those of taps that stay off hold no memory); a tap that was just
// switched on stays silent, as if still off, until its lines are backed (the worker's next pass, a
// few milliseconds), and an offline render waits for them.

#include "dsp/effects/DelayLine.h"
#include "dsp/framework/CircularBuffer.h"
#include "dsp/framework/NXWaveSimple.h"
#include <array>
#include <atomic>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <mutex>
#include <vector>

/** A tap's cut filter: one second-order section in transposed direct form II, single precision,
    one set of coefficients for both channels and a state per channel. */
struct DelayCutFilter
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float state[2][2] {};

    float processSample(int channel, float x) noexcept
    {
        float* s = state[channel];
        const float y = b0 * x + s[0];
        s[0] = b1 * x - a1 * y + s[1];
        s[1] = b2 * x - a2 * y;
        return y;
    }
};

class NXDelayCore
{
public:
    NXDelayCore();

    /** Allocates both lines for the echo the settings ask for at the rate; not on the audio thread. */
    void setSampleRate(double rate);
    /** The length a retime gives for these settings at the tap's rate (at most longestLength). */
    int lengthFor(int units, int grid, double bpm, int denominator) const noexcept;
    /** The longest echo at the rate, in samples. */
    static int longestLength(float rate) noexcept;
    /** Samples the lines hold. */
    int capacity() const noexcept { return leftLine.size(); }
    /** Whether the first n samples of both lines were backed ahead of the tap's writes. */
    bool backedFor(int n) const noexcept { return leftLine.backedLength() >= n && rightLine.backedLength() >= n; }
    /** Exchanges the lines for others (no allocation): the tap's old lines come back in them. */
    void swapLines(DelayLine& left, DelayLine& right) noexcept;
    /** The same at the tap's next retime, so that a fade plays the echoes it has; the caller keeps
        both lines until then. */
    void swapLinesAtRetime(DelayLine& left, DelayLine& right) noexcept;
    /** Whether lines wait for the next retime. */
    bool awaitsLines() const noexcept { return nextLeft != nullptr; }
    void initLowCutFilter() noexcept;
    void initHighCutFilter() noexcept;
    /** Tempo limited to 1..300 (fractions kept); retimes (lines cleared). */
    void setBPM(double bpm, int denominator) noexcept;
    /** time = units · denominator · fraction[grid] · 60 / tempo; lines cleared. */
    void retime() noexcept;
    /** The same for a tap that is heard: its echoes fade out over fadeSeconds first, so that
        cutting them makes no click. The new tempo and settings are kept until then. */
    void retimeAfterFade(double bpm, int denominator) noexcept;
    void setPan(float p) noexcept;
    /** One sample of one tap, in place. */
    void process(float& left, float& right) noexcept;
    /** A block of one tap, to the bit what process does sample by sample: the line's output goes
        to outLeft and outRight (filtered, panned, at its volume). */
    void processBlock(int n, const float* left, const float* right, float* outLeft, float* outRight) noexcept;

    static const std::array<double, 18> vecCoeffDelay_;
    static const std::array<const char*, 18> slapNames_;
    /** Echoes longer than this are cut to it: a tempo of 1 bpm must not ask for hours of line.
        The lines hold only what the tap's settings ask for. */
    static constexpr double maxDelaySeconds = 4.0;
    static constexpr double fadeSeconds = 0.01;

    int position = 0;
    int length = 1;
    double tempo = 60.0;
    int denominator = 1;
    float time = 1.0f;
    float feedback = 0.5f;
    float volume = 1.0f;
    DelayLine leftLine, rightLine;
    /** Samples from the start of the lines written since they were last cleared: past them the
        lines hold zeros, and a retime clears no further, so that it backs no page of its own. */
    int reached = 0;
    float sampleRate = 0.0f;
    float leftGain = 1.0f, rightGain = 1.0f;
    DelayCutFilter lowCut, highCut;
    float highCutFrequency = 3000.0f, lowCutFrequency = 150.0f;
    float feedbackPercent = 50.0f, volumeLevel = 0.0f, pan = 0.0f;
    int units = 2;
    int grid = 1;
    bool enabled = false, lowCutOn = false, highCutOn = false, activated = false;
    /** Samples of the fade before a pending retime; 0 when none is pending. */
    int fadeLeft = 0;
    /** Whether the tap's last block gave any sound. */
    bool sounded = false;

private:
    /** The line's output, before the filters, for n samples. */
    void readLines(int n, const float* left, const float* right, float* outLeft, float* outRight) noexcept;
    /** One sample of the fade; true when it was the last. */
    bool fadeSample(float& left, float& right) noexcept;
    int fadeLength() const noexcept;

    DelayLine* nextLeft = nullptr;
    DelayLine* nextRight = nullptr;
};

class NXDelayHistory
{
public:
    NXDelayHistory();
    void updateHistoryStereo(float inLeft, float inRight, float wetLeft, float wetRight, float sendLeft,
                             float sendRight, float wetLevel) noexcept;

    NXWaveHistory inputLeft, inputRight;
    NXWaveSend wetLeft, wetRight;
    NXWaveHistory sendLeft, sendRight;
    std::atomic<bool> displayActive { false };

private:
    int counter = 0;
};

class NXDelayV1
{
public:
    static constexpr int numTaps = 6;

    NXDelayV1();

    /** The rate for every tap and the pre-delay line; allocates, so not on the audio thread. */
    void reInit(float rate);
    void updateBPM(double bpm, int denominator) noexcept;

    // Setters with the parameter's real value; t is the tap, 0..5.
    void setGrid(int index) noexcept;
    void setWetLevel(float dB) noexcept;
    void setReverbSend(float dB) noexcept;
    void setTapActivated(int t, bool on) noexcept;
    void setTapEnabled(int t, bool on) noexcept;
    void setTapTime(int t, int units) noexcept;
    void setTapFeedback(int t, float percent) noexcept;
    void setTapPan(int t, float pan) noexcept;
    void setTapVolume(int t, float dB) noexcept;
    void setTapHighCutEnabled(int t, bool on) noexcept;
    void setTapLowCutEnabled(int t, bool on) noexcept;
    void setTapHighCutFrequency(int t, float hz) noexcept;
    void setTapLowCutFrequency(int t, float hz) noexcept;

    /** Audio thread: takes the settings stored since the last block. */
    void applySettings() noexcept;
    /** Worker: offers longer lines to the taps whose stored settings need them, has the lines of
        the taps switched on backed while heard (the effects chain runs the delay), and frees the
        lines the audio thread gave back. */
    void service(bool heard);
    /** Whether service(heard) has work: settings or hearing changed since the last pass, or lines
        to free (any thread, lock-free). */
    bool needsService(bool heard) const noexcept;
    /** Offline renders only (it may wait): returns once every tap has lines for its stored
        settings, backed where it sounds, so that neither a retime nor a tap is put off. */
    void awaitLinesOffline(bool heard) noexcept;
    float getWetLevelDb() const noexcept { return wetLevelDb.load(); }
    float getReverbSendDb() const noexcept { return sendLevelDb.load(); }
    /** Taps that are activated and enabled, by the settings last stored. */
    bool hasEnabledTap() const noexcept;
    /** The block procedure: reads L and R, writes wet and send. Audio thread. */
    void process(int n, const float* left, const float* right, float* const* wet, float* const* send) noexcept;

    NXDelayHistory history;
    /** While set, the parameter list keeps new send levels (133, 134) from the delay: the delay
        page's lock, so that presets and automation leave the sends where the user set them. */
    std::atomic<bool> sendLock { false };
    std::array<NXDelayCore, numTaps> taps;
    std::array<NXDelayCore*, numTaps> activeList {};
    int activeCount = 0;
    float normaliser = 0.0f;
    int activatedCount = 0;
    int enabledCount = 0;
    float wetLevel = 0.0f, sendLevel = 0.0f;
    CircularBufferMono preDelay;
    float sampleRate = 0.0f;

private:
    /** Frames the block procedure runs at a time: its scratch buffers hold this many. */
    static constexpr int chunk = 512;
    void processChunk(int n, const float* left, const float* right, float* const* wet, float* const* send) noexcept;

    struct TapSettings
    {
        std::atomic<int> units { 2 };
        std::atomic<float> feedbackPercent { 50.0f }, pan { 0.0f }, volumeLevel { 0.0f };
        std::atomic<float> highCutFrequency { 3000.0f }, lowCutFrequency { 150.0f };
        std::atomic<bool> activated { false }, enabled { false }, highCutOn { false }, lowCutOn { false };
    };
    void touch() noexcept { ++generation; }
    template <class T, class V> void setTapField(int t, std::atomic<T> TapSettings::*field, V value) noexcept
    {
        (settings[static_cast<size_t>(t)].*field).store(static_cast<T>(value));
        touch();
    }
    /** A tap's lines in the hand-over between the worker and the audio thread. */
    struct Lines
    {
        DelayLine left, right;
    };
    /** What the worker and the audio thread share per tap. */
    struct LineExchange
    {
        std::atomic<Lines*> offered { nullptr }, retired { nullptr };
        /** What the tap's own lines hold (audio thread, or the preparing thread). */
        std::atomic<int> capacity { 0 };
        /** The length of the lines offered last (worker); read where the offer may be taken. */
        std::atomic<int> offeredLength { 0 };
        /** How much of the lines offered last the worker had backed; read where the offer may be taken. */
        std::atomic<int> offeredBacked { 0 };
        /** The pages of the tap's own lines, where the worker backs them while the audio thread
            writes them (published with capacity). */
        std::atomic<NXSampleMemory*> ownLeft { nullptr }, ownRight { nullptr };
        /** Lines a heard tap takes once its echoes have faded, then its old ones until they are
            given back (audio thread, or the preparing thread). */
        Lines* incoming = nullptr;
        ~LineExchange();
    };
    void applyTap(size_t t, bool retimeAll) noexcept;
    /** Makes the tap's lines hold length samples with the offered ones, backed when the tap is
        heard (its echoes fade before the retime, so it writes them at once); false when there are
        none such yet. A heard tap takes them at its retime, when its echoes have faded out of the
        lines it has. */
    bool fitLines(size_t t, int length, bool heard) noexcept;
    /** Gives back the lines a tap left when it took the incoming ones at its retime. */
    void settleLines(size_t t) noexcept;
    /** Gives an offer the audio thread took but cannot use back to the worker. */
    void returnOffer(LineExchange& exchange, Lines* lines) noexcept;
    /** The tap's own lines as the worker sees them (audio thread, or the preparing thread). */
    void publishLines(size_t t) noexcept;
    /** Worker, under linesLock: the tap's part of service. */
    void serviceTap(size_t t, bool sounds);
    /** Whether the tap's stored settings find their lines ready (audio thread). */
    bool linesReady(size_t t, bool heard) const noexcept;
    bool switchedOn(size_t t) const noexcept { return settings[t].activated && settings[t].enabled; }
    int storedLength(size_t t) const noexcept;
    void updateInstanceNumber_() noexcept;

    std::array<TapSettings, numTaps> settings;
    std::array<LineExchange, numTaps> exchanges;
    /** Taps whose retime waits for longer lines (audio thread). */
    std::array<bool, numTaps> retimeOwed {};
    /** Keeps the worker's offers and a rate change apart; never taken by the audio thread. */
    std::mutex linesLock;
    std::atomic<int> grid { 1 };
    /** Counts grid settings: setting the grid to its own value still retimes every tap. */
    std::atomic<int> gridChanges { 0 };
    int appliedGridChanges = 0;
    std::atomic<double> tempo { 60.0 };
    std::atomic<int> denominator { 1 };
    std::atomic<float> wetLevelDb { -9.0f }, sendLevelDb { -9.0f };
    std::atomic<unsigned> generation { 1 };
    /** The generation the worker's last whole pass began from. */
    std::atomic<unsigned> servedGeneration { 0 };
    /** Whether the worker's last pass had the taps heard. */
    std::atomic<bool> servedHeard { false };
    unsigned appliedGeneration = 0;
    int appliedGrid = 1;
    double appliedTempo = 60.0;
    int appliedDenominator = 1;
    /** The taps' right input (late by the pre-delay while two or more sound) and one tap's output. */
    std::vector<float> delayedRight, tapLeft, tapRight;
};
