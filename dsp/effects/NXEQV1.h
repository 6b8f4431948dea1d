#pragma once
// The effects rack's eight-band EQ: each band one filter (high-pass, low shelf, peak, high shelf,
// low-pass) run in series on left and right. Filters change without clicks: a rebuilt band, the EQ
// switched on or off, a band removed or a band soloed run old and new side by side and crossfade.
// Solo replaces the chain by one band-limiting filter over the part of the spectrum the band acts on.
//
// Threads: setParam and the other setters store settings on whatever thread sets parameters (the
// audio callback included); the audio thread compares them with what it applied at the start of
// each block and makes the switches itself. Every filter a band or the solo can need is built in
// advance (two of each kind, so a new one can run beside the old), so the audio thread neither
// allocates nor frees nor locks.
//
//   state 0 idle · 1 band rebuilt · 2 solo on · 3 solo off · 4 solo moved · 5 chain switch
//   state 6 band fading out · 7 fading in

#include "dsp/effects/NXEQHistory.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/EQBandFilters.h"
#include "dsp/framework/NXFade.h"
#include <array>
#include <atomic>
#include <vector>

enum NXEQParamType
{
    eqType = 0,
    eqQ = 1,
    eqGain = 2,
    eqOrder = 3,
    eqFrequency = 4,
    eqActivated = 5,
    eqEnabled = 6
};

namespace EQParamsRange
{
constexpr float minFreqInLog10 = 1.30103f;
constexpr float maxFreqInLog10 = 4.30103f;
extern const std::vector<int> lhpfilterGains_;
} // namespace EQParamsRange

class NXEQV1 : public NXEQHistory
{
public:
    static constexpr int numBands = 8;
    /** Samples the new side runs unheard before a switch crossfades (at any rate). */
    static constexpr int switchWait = 2205;

    NXEQV1();

    void setSampleRate(float rate);
    /** Stores one band setting; the audio thread applies it at its next block. */
    void setParam(int band, NXEQParamType kind, float value) noexcept;
    void setEnabled(bool on) noexcept;
    void setOutputGain(float dB) noexcept;
    /** The rack switched on or off while the EQ is on. */
    void fadeInWorkingInstances() noexcept { masterRequest = 1; }
    void startFadeOut() noexcept { masterRequest = 2; }
    void setSoloInstanceIndex(int band) noexcept { soloRequest = band; }
    /** The band last asked to solo, -1 for none (what the editor shows; any thread). */
    int getRequestedSolo() const noexcept { return soloRequest.load(); }
    /** A state or preset is applied: settings wait until the batch ends, which rebuilds the chain. */
    void beginBatch() noexcept { initialised = false; }
    void endBatch() noexcept;
    void calculateAngularFreqsInLog10(int n, std::vector<float>& out) const;

    /** Audio thread: takes the settings stored since the last block. */
    void applySettings() noexcept;
    bool isEnabled() const noexcept { return on.load(); }
    /** Audio thread: on, or fading out after being switched off. */
    bool isRunning() const noexcept { return appliedOn || turningOff; }
    bool isFading() const noexcept { return turningOff; }
    int getSwitchingState() const noexcept { return switchingState; }
    /** The EQ step on a stereo block of at most 512 samples. Audio thread. */
    void processBlock(float* const* channels, int numSamples) noexcept;

    std::atomic<bool> displayActive { false };
    const RBJFilter* getBandFilter(int band) const noexcept { return current[static_cast<size_t>(band)]; }
    const RBJFilter* getSoloFilter() const noexcept { return soloFilter; }
    int getSoloIndex() const noexcept { return soloIndex; }

private:
    struct Band
    {
        float frequency = 20.0f, gain = 0.0f, q = 1.0f;
        int order = 2, type = rbjPeak;
        bool enabled = false, activated = false;
    };
    struct Settings
    {
        std::atomic<float> frequency { 20.0f }, gain { 0.0f }, q { 1.0f };
        std::atomic<int> order { 2 }, type { rbjPeak };
        std::atomic<bool> enabled { false }, activated { false };
    };
    struct Filters
    {
        std::array<HighPassFilter, 2> highPass;
        std::array<LowPassFilter, 2> lowPass;
        std::array<BiquadFilter, 2> biquad;
    };
    struct SoloFilters
    {
        std::array<LowPassFilter, 2> lowPass;
        std::array<HighPassFilter, 2> highPass;
        std::array<BandPassFilter, 2> bandPass;
    };
    struct Switch
    {
        int band = -1;
        SwitchableFilter* newSide = nullptr;
        SwitchableFilter* oldSide = nullptr;
        int waitCounter = 0;
    };

    static bool isLowHigh(int type) noexcept { return type == rbjHighPass || type == rbjLowPass; }
    void touch() noexcept { ++generation; }
    bool inUse(const RBJFilter* f) const noexcept;
    RBJFilter* createFilter(int band) noexcept;
    RBJFilter* createSoloFilter(int band) noexcept;
    void prepareInPlace(int band) noexcept;
    void applyBand(int b, const Band& wanted) noexcept;
    void deactivate(int b) noexcept;
    void updateFilter(int b) noexcept;
    void updateSoloFilter(int b) noexcept;
    void updateSoloFilterParameters(int b) noexcept;
    void applySolo(int band) noexcept;
    void fadeOutWorkingInstance(int b) noexcept;
    void doStartFadeOut() noexcept;
    void doFadeIn() noexcept;
    void init() noexcept;
    void doUpdateWorkingFiltersList_() noexcept;
    void startSwitch(int state, int band, SwitchableFilter* newSide, SwitchableFilter* oldSide) noexcept;
    void processFilterSwitchingStereo(int n, float* const* x) noexcept;
    void finishSwitch() noexcept;
    void copyToWork(int n, float* const* x) noexcept;
    void processWorking(int n, float* const* x) noexcept;

    std::array<Band, numBands> applied {};
    std::array<Settings, numBands> settings;
    std::array<Filters, numBands> filters;
    SoloFilters soloFilters;
    std::array<RBJFilter*, numBands> current {};
    std::vector<RBJFilter*> working, retired, fadeCopy, emptyList, soloList;
    std::vector<int> workingIndices;
    /** The working list's biquads, in its order (null for its Butterworth bands), run in series. */
    std::vector<BiquadFilter*> workingBiquads;
    int soloIndex = -1;
    RBJFilter* soloFilter = nullptr;
    RBJFilter* retiredSolo = nullptr;
    float sampleRate = 0.0f;
    /** The make-up gain as a factor; a new value applies from the next block on. */
    std::atomic<float> outputGain { 1.0f };
    // Linear gains that sum to one: two sides that sound alike keep their level through a switch
    // (decibel curves would take them 78 dB down mid-fade).
    NXCrossFade crossfade { 0.1f, linearFade };
    int switchingState = 0;
    Switch activeSwitch;
    int fadePosition = 0; // the removed filter's place in the fade-out's list copy
    SwitchableFilters workingChain { &working }, retiredChain { &retired }, emptyChain { &emptyList },
        soloChain { &soloList };
    std::array<std::vector<float>, 2> work;
    bool turningOff = false;
    bool appliedOn = false;
    std::atomic<bool> on { false };
    std::atomic<bool> initialised { true };
    std::atomic<float> outputGainDb { 0.0f };
    bool fadeInSolo = false;
    std::atomic<int> masterRequest { 0 }, soloRequest { -1 };
    std::atomic<unsigned> generation { 1 }, initRequests { 0 };
    unsigned appliedGeneration = 0, appliedInits = 0;
};

/** A load's band settings wait and then land together, in one crossfade. The owner may be absent. */
class NXEQBatch
{
public:
    explicit NXEQBatch(NXEQV1* eq) noexcept : eq(eq)
    {
        if (eq != nullptr)
            eq->beginBatch();
    }
    ~NXEQBatch() { end(); }
    NXEQBatch(const NXEQBatch&) = delete;
    NXEQBatch& operator=(const NXEQBatch&) = delete;
    void end() noexcept
    {
        if (eq != nullptr)
            eq->endBatch();
        eq = nullptr;
    }

private:
    NXEQV1* eq;
};
