#pragma once
// Channel 1 of the Mesa Double: four tube stages as wave-digital circuits in two voicings, "Push"
// (mode 0) and "Clean" (mode 1), then a tone EQ with a bright shelf and the master.
//
//   in ─ Ch1V1a (tone stack in its plate load) ─ Ch1Gain (gain pot, knob, soft clip)
//      ─ Ch1V2a ─ Ch1V1b (transfer curve into a coupling network) ─ post-EQ ─ master ─ out
//
// The four stages of a voicing run at four times the host rate inside an OversampledCircuit; the
// post-EQ and the master at the host rate.
//
// Both voicings exist all the time; only the selected one runs, the other keeps its state. The
// plate-current tables come from the shared cache (computed in the background when missing).
//
// Threads: built off the audio thread; process runs on the audio thread; knobs and the mode
// switch are applied between blocks by the parameter hand-over.

#include "dsp/amps/DualRectifierControls.h"
#include "dsp/amps/DualRectifierOversampling.h"
#include "dsp/amps/DualRectifierTubeStages.h"
#include "dsp/filters/NXAmpFilter.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/SwitchableAmpProcessor.h"

namespace MesaDouble3CH
{
/** The gain pot held at 99 % with 120 pF across its upper part, feeding the next grid; then the
    gain knob and a soft clip. */
class Ch1Gain : public WDFTree
{
public:
    Ch1Gain(float sampleRate, SingleValueControl* gainKnob, const GainHelperV2& curve);
    void process(int numSamples, float* samples) noexcept;
    /** The overdrive of one sample after the gain node. */
    static float shape(float v) noexcept;

private:
    IdealVoltageSource vsrc { "vsrc" };
    WdfParts parts;
    TerminatedCapacitor* Cnext;
    NXAmpGainWrap gain;
};

/** The third stage: a static grid-to-plate curve driving the coupling network to the next stage. */
class Ch1V1b : public WDFTree
{
public:
    /** A settled twin (the other channel's stage, same rate and variant) lends its resting state. */
    Ch1V1b(float sampleRate, bool clean, const Ch1V1b* settledTwin = nullptr);
    void process(int numSamples, float* samples) noexcept;
    /** The plate voltage the curve gives for grid voltage x. */
    float curve(float x) const noexcept;

    static const float ppTable_[7][4];
    const bool clean;

private:
    IdealVoltageSource Vsrc { "Vsrc" };
    WdfParts parts;
    TerminatedCapacitor* cpNext;
    float curveStep = 5.0f, invCurveStep = 0.2f, firstKnot = -10.0f;
    float knots[7];
};

/** One voicing: the four stages for the left and the right channel. */
class DualRectifierCh1Voicing : public AmpProcessor
{
public:
    DualRectifierCh1Voicing(float sampleRate, bool clean, SingleValueControl* gainKnob);
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    Ch1V1a v1a[2];
    Ch1Gain gain[2];
    Ch1V2a v2a[2];
    Ch1V1b v1b[2];
};

struct DualRectifierCh1Clean : DualRectifierCh1Voicing
{
    DualRectifierCh1Clean(float rate, SingleValueControl* gainKnob) : DualRectifierCh1Voicing(rate, true, gainKnob) {}
};
struct DualRectifierCh1Pushed : DualRectifierCh1Voicing
{
    DualRectifierCh1Pushed(float rate, SingleValueControl* gainKnob) : DualRectifierCh1Voicing(rate, false, gainKnob) {}
};

/** Bass, middle, treble and presence filters and the bright shelf (off at first). */
class Ch1PostEQ : public AmpProcessor
{
public:
    Ch1PostEQ(float sampleRate, SingleValueControl* bass, SingleValueControl* middle, SingleValueControl* treble,
              SingleValueControl* presence);

    NXAmpFilter bassFilter, middleFilter, trebleFilter, presenceFilter, brightShelf;
    SwitchableAmpProcessor bright;
};

class DualRectifierCh1 : public AmpProcessor
{
public:
    DualRectifierCh1(float sampleRate, int unused = 0);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    /** Mode 0 "Push" (bright shelf on, master +1 dB), 1 "Clean". */
    void setMode(int mode) noexcept;
    bool isClean() const noexcept { return clean; }
    /** Points the tube stages at the shared plate-current tables of this rate (loaded in the
        background once wanted); until then, or without a table file, they solve every sample. The
        slots go into slots, for asking later. Not on the audio thread. */
    void attachTables(bool wanted, std::vector<TriodeTableSlot*>& slots);

    static const juce::StringArray modeNames_;

    BassControl bass { 5.0f };
    MidControl middle { 5.0f };
    TrebleControl treble { 5.0f };
    PrsncControl presence { 5.0f };
    MasterControl master;
    GainControl gain { 5.0f };
    DualRectifierCh1Clean cleanPath;   // at circuitRate(sampleRate)
    DualRectifierCh1Pushed pushedPath; // at circuitRate(sampleRate)
    OversampledCircuit oversampledClean, oversampledPushed;
    Ch1PostEQ postEQ;

private:
    template <class Buffers> void run(int numSamples, Buffers buffers) noexcept;
    bool clean = false;
};
} // namespace MesaDouble3CH
