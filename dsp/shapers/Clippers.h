#pragma once
// The clipper family (see NXAmpCompressorBasic.h):
//
//   CMModel            gain from a soft-knee dB curve (lookup table), hard limit at full scale
//   CMModelARSmooth    the same curve on a peak envelope, then a low-pass
//   CMHKModel          hard clip at ± the ramped threshold
//   CMHKModelARSmooth  gain threshold/envelope above the threshold, optional low-pass
//   RovanModel         drive, then x/(|x|^2.505 + 1)^0.40096232
//   RovanModelADAA     the same through its antiderivative
//   ANModel            x/(1 + |x|)
//
// CMModel's table is rebuilt by the thread that sets the threshold and handed to the audio thread
// without a lock: the new table waits in a pending slot; at its next block the audio thread adopts
// it and parks the old one in a retired slot, which the setting thread frees on its next call
// (or the destructor). The audio thread never allocates, frees or waits. Until its threshold is
// changed, a model reads the table its threshold has in the whole process: sixteen instances at
// one threshold look their gains up in one table, which stays in the cache, instead of in sixteen
// copies that evict one another.

#include "dsp/filters/NXAmpFilter.h"
#include "dsp/shapers/AntiderivativeCurve.h"
#include "dsp/shapers/NXAmpCompressorBasic.h"
#include "dsp/shapers/PivotPointCurves.h"
#include <atomic>

class CMModel : public NXAmpCompressorBasic
{
public:
    static constexpr float minValue_ = 0.001f; // -60 dB

    /** A threshold of 0 dB or more disables the model (audio passes unchanged). */
    CMModel(float thresholdDb, float unused = 0.0f);
    ~CMModel() override;

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** Builds a new table off the audio thread (call it from the parameter thread, not through
        AmpChain); the audio thread adopts it at its next block. */
    void setThreshold(float dB) noexcept override;

    float getOutputLevel() const noexcept { return outputLevel.load(std::memory_order_relaxed); }
    const LKTable* getTable() const noexcept { return table; }

protected:
    /** Audio thread: adopts a pending table when the retired slot is free. */
    void adoptPendingTable() noexcept;
    /** The table gain at L dB. */
    float tableGain(float L) const noexcept { return static_cast<float>(table->lookup(L)); }

    /** The process's table for the threshold the model was made with, or own. */
    const LKTable* table = nullptr;
    std::atomic<float> outputLevel { 1.0f };
    std::atomic<bool> enabled { false };

private:
    float shape(float x, float level) const noexcept;
    void processChannels(int numSamples, float* const* channels, int numChannels) noexcept;

    AmpUtilities::ClipperCurve curve;
    /** The table built for a threshold set later, once adopted. */
    std::unique_ptr<LKTable> own;
    std::atomic<LKTable*> pending { nullptr };
    std::atomic<LKTable*> retired { nullptr };
};

/** A peak envelope per channel with attack and release coefficients 1 − exp(−2200 / (time · rate)). */
class ARSmoothEnvelope
{
public:
    ARSmoothEnvelope(float attackTime, float releaseTime) noexcept;
    void setSampleRate(float rate) noexcept;
    double follow(int channel, float x) noexcept
    {
        double& e = envelope[channel];
        const double a = std::abs(static_cast<double>(x));
        e = a > e ? e * (1.0 - attack) + a * attack : e * (1.0 - release);
        return e;
    }
    void clear() noexcept { envelope[0] = envelope[1] = 0.0; }

private:
    double envelope[2] = { 0.0, 0.0 };
    float attackTime, releaseTime;
    double attack = 0.0, release = 0.0;
};

class CMModelARSmooth : public CMModel
{
public:
    CMModelARSmooth(float thresholdDb, float attackTime, float releaseTime, float cutoff, bool unused = false,
                    float unused2 = 0.0f);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    /** The smoothing low-pass, for models that link a knob to its frequency. */
    NXAmpFilter* getPostFilter() noexcept { return &postFilter; }

private:
    float shape(int channel, float x, float level) noexcept;

    ARSmoothEnvelope envelope;
    NXAmpFilter postFilter;
    float cutoff;
};

class CMHKModel : public NXAmpCompressorBasic
{
public:
    /** The linear threshold is current value and target; the ramp lasts 0.2 s (8820 samples at 44.1 kHz). */
    explicit CMHKModel(float linearThreshold);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** Ramp length := ⌊0.2 · rate⌋; jumps to the target. Not passed on. */
    void setSampleRate(float rate) noexcept override;
};

/** The hard clip, anti-aliased through its antiderivative: each output is the mean of the clip
    over the straight line between the last two inputs, F(x[n]) - F(x[n-1]) over x[n] - x[n-1] with F
    the clip's integral. The corners a hard clip makes then fold back far less, for half a sample of
    delay; for stages driven so hard that their harmonics reach past the oversampled rate. */
class CMHKModelADAA : public CMHKModel
{
public:
    using CMHKModel::CMHKModel;

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void reset() noexcept override;

private:
    float clipMean(int channel, float x, float t) noexcept;

    float last[2] {};
};

class CMHKModelARSmooth : public CMHKModel
{
public:
    CMHKModelARSmooth(float thresholdDb, float attackTime, float releaseTime, bool postFilterOn, float cutoff);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    /** The smoothing low-pass when it is switched on, else null. */
    NXAmpFilter* getPostFilter() noexcept { return postFilter.get(); }

private:
    float shape(int channel, float x, float t) noexcept;

    ARSmoothEnvelope envelope;
    std::unique_ptr<NXAmpFilter> postFilter;
    float cutoff;
};

class RovanModel : public NXAmpCompressorBasic
{
public:
    RovanModel() = default;

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** Drive := 0.988592 · 1.035395^(150 d): about -0.1 dB at 0, +45.2 dB at 1. */
    void setDist(float d) noexcept override;

    float getDrive() const noexcept { return drive; }

private:
    float distortion = 1.0f;
    float drive = 182.35945f;
};

/** The Rovan curve, anti-aliased through its antiderivative as CMHKModelADAA is: each output is the
    mean of the curve over the straight line between the last two driven inputs. The bass paths
    drive it so hard that it squares the wave, and the harmonics of those corners folded back from
    far past the oversampled rate into the low band the path keeps. The curve is sampled up to a
    driven level of 32, where it is within 0.01 % of its power-law tail, and integrated exactly
    beyond; the limit of RovanModel still applies. */
class RovanModelADAA : public RovanModel
{
public:
    /** Makes the sampled curve the first time (never on the audio thread). */
    RovanModelADAA();

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void reset() noexcept override;

private:
    void processChannel(int numSamples, float* channel, AntiderivativeCurve::Memory& memory) noexcept;

    AntiderivativeCurve::Memory memory[2];
};

class ANModel : public AmpProcessor
{
public:
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
};
