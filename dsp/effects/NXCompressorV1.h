#pragma once
// The effects rack's compressor: a gain computer (CompCore) that turns one detector value per
// sample into a gain, in peak or RMS detection, with a set release or one derived from the crest
// factor; a static curve (three pivot points, unity below the threshold, 1/ratio above it) sampled
// into a gain table; and the display history the effects page reads.
//
// Threads: the setters run on whatever thread sets parameters, the audio callback included, so
// they only store values. The table is built on the effects worker (serviceCurve) and handed to the
// audio thread through two atomic slots; the audio thread hands the table it replaced back the same
// way, and the worker frees it, so the audio thread neither allocates nor frees nor locks.
//
//   worker:  serviceCurve() ── pending ──▶ audio: takePendingTable() ── retired ──▶ worker frees

#include "dsp/filters/EnvelopeDetectors.h"
#include "dsp/framework/NXWaveSimple.h"
#include "dsp/shapers/PivotPointCurves.h"
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class CompHistory
{
public:
    CompHistory();

    /** Folds the block's per-sample vectors into the five histories. */
    void updateHistoryStereo(int numSamples) noexcept;

    std::atomic<bool> displayActive { false };
    NXGRHistory gainReduction { 75.0f, 1.0f };
    NXWaveHistory inputLeft, inputRight, outputLeft, outputRight;
    std::vector<std::pair<float, float>> inputs, outputs;
    std::vector<float> gains;
    /** Written by the audio thread, read by the editor's timer. */
    std::atomic<int> channelCount { 1 };

private:
    std::vector<int> insertionPoints;
};

class CompCore : public CompHistory
{
public:
    CompCore();

    double processAutoRelPeak(double x) noexcept;
    double processAutoRelRms(double x) noexcept;
    double processManualRelPeak(double x) noexcept;
    double processManualRelRms(double x) noexcept;

    const LKTable* curveTable = nullptr;
    double curveStart = -60.0;
    double gainState = 1.0;
    std::atomic<double> makeup { 1.0 };
    CfAttRelEnvelope manualSmoother { 0.04, 0.25 };
    PeakAttRelEnvelope peakDetector { 0.001, 0.001 };
    AttRelEnvelopeV1 rmsDetector { 0.001, 0.001 };
    double level = 0.0, meanSquare = 0.0;
    double crestPeak = 0.000001, crestMean = 0.000001;
    EnvelopeDetectorV1 crestDetector { 50.0 };
    CfAttRelEnvelope automaticSmoother { 1.0, 5000.0 };
    float releaseBase = 2000.0f;
    AutoGainEnvelope autoGainDetector { 10000.0 };
    std::atomic<double> autoGainOffset { 1.0 };
    double autoGainState = 1.0;
    std::atomic<float> ratio { 4.0f }, threshold { -18.0f };
    std::atomic<float> knee { 0.0f };
    std::atomic<float> attack { 1.0f }, release { 10.0f }, makeupLevel { 1.0f };
    std::atomic<bool> softKnee { false }, rmsDetection { false }, autoGain { false }, autoRelease { false };
    std::atomic<float> detectorAttack { 0.1f }, detectorRelease { 1.0f };
    float sampleRate = 44100.0f;

protected:
    /** The gain computer of the mode over a block, in place, keeping the display vectors: to the
        bit what the per-sample computers give, but in passes (detector, static curve, smoothing),
        so that the logarithm and the table of one sample no longer wait for the sample before. */
    template <bool automatic, bool rms> void processBlock(int n, float* left, float* right) noexcept;

private:
    void trackCrest(double x) noexcept;
    void detectPeak(double x) noexcept;
    void detectRms(double x) noexcept;
    double staticGainAt(double detected) const noexcept;
    double finish(double g, double x, double attackCoefficient, double releaseCoefficient) noexcept;
    double smoothAndFinish(double g, double x, const AttRelEnvelopeV1& smoother) noexcept;
};

class NXCompressorV1 : public CompCore
{
public:
    NXCompressorV1();
    ~NXCompressorV1();

    void setAttack(float ms) noexcept;
    void setRelease(float ms) noexcept;
    void setSoftKnee(bool on) noexcept;
    void setThreshold(float dB) noexcept;
    void setRatio(float value) noexcept;
    void setRmsDetection(bool on) noexcept { rmsDetection = on; }
    void setAutoGain(bool on) noexcept { autoGain = on; }
    void setAutoRelease(bool on) noexcept { autoRelease = on; }
    void setMakeupGain(float dB) noexcept;
    void setDetectorAttack(float ms) noexcept;
    void setDetectorRelease(float ms) noexcept;
    /** Every detector and smoother at the new rate (their times stay). */
    void setSampleRate(float rate) noexcept;

    /** Asks the worker for a new table from the current curve (the effects page after an edit). */
    void publishCurve() noexcept { curveDue = true; }
    /** Worker: builds and publishes the table when one is due; frees a table the audio thread let go. */
    void serviceCurve();
    /** Whether serviceCurve has work: a table asked for, or one to free (any thread, lock-free). */
    bool needsService() const noexcept { return curveDue.load() || retiredTable.load() != nullptr; }
    /** Offline renders only (it may wait): returns once the worker has built every table asked for,
        so that a render hears a new curve at the same sample every time. */
    void awaitCurveOffline() noexcept;

    /** The block procedure on two channels, in place. Audio thread. */
    void process(int numSamples, float* left, float* right) noexcept;

    PivotPointCollection curve { -60.0f, 0.0f, -60.0f, 0.0f, 0.05f, 0.0f };

private:
    void takePendingTable() noexcept;
    void updateCurvePoints();

    std::unique_ptr<LKTable> currentTable;
    std::atomic<LKTable*> pendingTable { nullptr };
    std::atomic<LKTable*> retiredTable { nullptr };
    std::atomic<bool> curveDue { true };
    /** Raised by the worker before it takes the due flag and lowered once the table is pending. */
    std::atomic<bool> buildingCurve { false };
};
