#pragma once
// A knob: one value and the processors that depend on it. Setting the value re-evaluates each of
// them from all the knobs they are linked to. Runs on the audio thread when its changes come
// through AmpChain (the re-evaluations re-design filters and move ramp targets in place).

#include "dsp/framework/AmpProcessor.h"
#include "dsp/framework/GainHelperV2.h"
#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

class SingleValueControl;

/** A processor driven by knobs: re-reads every knob it is linked to. */
class LinkedToControls
{
public:
    virtual ~LinkedToControls() = default;
    virtual void updateFromControls() noexcept = 0;
};

/** A knob and the curve through which it drives one quantity; stored in the order of linking. */
using ControlLink = std::pair<SingleValueControl*, GainHelperV2>;
using ControlLinks = std::vector<ControlLink>;

/** Σ of the links' linear readings at their knobs' current values. */
float sumLinearReadings(const ControlLinks& links) noexcept;
/** Σ of (decibel reading − outMid): offsets that vanish with every knob at its curve's middle. */
float sumDecibelOffsets(const ControlLinks& links) noexcept;

class SingleValueControl : public AmpProcessor
{
public:
    explicit SingleValueControl(float value) : value(value) {}

    /** Stores v and re-evaluates every linked processor, in the order of linking. */
    virtual void setValue(float v) noexcept;
    float getValue() const noexcept { return value; }

    /** Adds p unless it is already listed. */
    void addLinkedProcessor(AmpProcessor* p);
    const juce::Array<AmpProcessor*>& getLinkedProcessors() const noexcept { return linkedProcessors; }

protected:
    float value;
    juce::Array<AmpProcessor*> linkedProcessors;
};

/** Appends (control, curve) to links and lists p among the control's linked processors. */
void linkControl(ControlLinks& links, AmpProcessor* p, SingleValueControl* control, const GainHelperV2& curve);
