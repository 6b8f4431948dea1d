#pragma once
// The stages channels 2 and 3 of the Mesa Double share: the preamp (two triode circuits, the gain
// knob, a table-driven third stage and plate), the two tone stacks and channel 2's master network.
//
//   in ─ Ch3V1a ─ soft clip ─ gain ─ Ch3V2a ─ soft clip ─ Ch3V2b ─ plate table ─ (volts, 54..360)
//      ─ tone stack (input − 213 V) ─ [channel 2: master network] ─ out
//
// The preamp (up to the plate table) runs at four times the host rate inside an
// OversampledCircuit; the tone stacks and the master network are linear and run at the host rate.
// The three curves after the second triode have no state: they are one curve of its output, and at
// the channels' high gains the triode drives it deep into both flat ends, where its corners make
// harmonics far past the raised rate. It is applied through its antiderivative, sampled once.
//
// The tone stacks and the master network start at rest for the preamp's quiet plate voltage, so a
// new channel is silent from its first sample. Threads: built off the audio thread; processed on
// the audio thread; nothing allocates while processing.

#include "dsp/amps/DualRectifierControls.h"
#include "dsp/amps/DualRectifierOversampling.h"
#include "dsp/amps/DualRectifierTubeStages.h"
#include "dsp/framework/NXAmpGainWrap.h"
#include "dsp/shapers/AntiderivativeCurve.h"
#include <array>

namespace MesaDouble3CH
{
/** The third stage: no circuit, only its static curves. */
struct Ch3V2b
{
    static float shape(float x) noexcept;
};

class DualRectifierCh2Ch3Common : public AmpProcessor
{
public:
    DualRectifierCh2Ch3Common(float sampleRate, SingleValueControl* gainKnob, const GainHelperV2& curve);
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;

    /** First-stage output after its soft clip. */
    static float firstStageShape(float v) noexcept;
    /** Second-stage output (already scaled) after its soft clip. */
    static float secondStageShape(float y) noexcept;
    /** Plate voltage for the third stage's grid voltage. */
    static float plate(float x) noexcept;
    /** The plate voltage for the second triode's scaled output: its soft clip, the third stage and
        the plate, in that order. */
    static float secondTriodeToPlate(float y) noexcept;
    /** Asks the table cache for this rate's tables (read once wanted) and points the stages at
        them (off the audio thread); until they are loaded, or without a table file, the stages
        solve every sample. The slots go into slots, for asking later. */
    void attachTables(bool wanted, std::vector<TriodeTableSlot*>& slots);
    /** Points the stages at the shared tables (off the audio thread). */
    void setTables(const std::shared_ptr<TriodeTableSlot>& first, const std::shared_ptr<TriodeTableSlot>& second);

    Ch3V1a v1a[2];
    NXAmpGainWrap gain;
    Ch3V2a v2a[2];
    static const std::unique_ptr<LKTable> plateTable_;
    /** secondTriodeToPlate, sampled, with its integral: built with the first channel, as the
        overdrive tables it samples are. */
    static const AntiderivativeCurve& toPlate();

private:
    /** A soft clip's positive and negative halves. */
    using Halves = std::array<const LKTable*, 2>;
    /** firstStageShape with its tables at hand. */
    static float firstStageShape(float v, const Halves& halves) noexcept;
    template <int Sides> void runFirst(int numSamples, float* const* x) noexcept;
    template <int Sides> void runSecond(int numSamples, float* const* x) noexcept;

    AntiderivativeCurve::Memory toPlateMemory[2];
};

/** Left and right tone stacks fed with the plate voltage less 213 V. */
template <bool Modern> class Ch3ToneStackPair : public AmpProcessor
{
public:
    explicit Ch3ToneStackPair(float sampleRate);
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** Brings both stacks to rest for a constant plate voltage; returns their output then. */
    double settleAt(double plateVolts);

    Ch3ToneStack<Modern> stack[2];
};

struct Ch3ToneStackNonModern : Ch3ToneStackPair<false>
{
    using Ch3ToneStackPair<false>::Ch3ToneStackPair;
};
struct Ch3ToneStackModern : Ch3ToneStackPair<true>
{
    using Ch3ToneStackPair<true>::Ch3ToneStackPair;
};

class Ch3MasterModernWrapped : public AmpProcessor
{
public:
    explicit Ch3MasterModernWrapped(float sampleRate);
    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void settleAt(double volts);

    Ch3MasterModern master[2];
};

/** Channel 3's core: the preamp and the vintage-style tone stack. */
class DualRectifierCh3Core : public AmpProcessor
{
public:
    DualRectifierCh3Core(float sampleRate, SingleValueControl* gainKnob);
    DualRectifierCh2Ch3Common common; // at circuitRate(sampleRate)
    OversampledCircuit preamp;        // runs common
    Ch3ToneStackNonModern toneStack;
};

/** Channel 2's core: the preamp, the modern tone stack and the master network. */
class DualRectifierCh2Core : public AmpProcessor
{
public:
    DualRectifierCh2Core(float sampleRate, SingleValueControl* gainKnob);
    DualRectifierCh2Ch3Common common; // at circuitRate(sampleRate)
    OversampledCircuit preamp;        // runs common
    Ch3ToneStackModern toneStack;
    Ch3MasterModernWrapped masterNetwork;
};
} // namespace MesaDouble3CH
