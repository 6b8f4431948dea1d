#pragma once
// The shapers of the pedal and amp models: memoryless or nearly memoryless nonlinearities that
// work in place. NXAmpCompressorBasic carries what the knobs drive: a ramped threshold, an input
// gain, an output gain and a distortion value. The owner runs input gain, model (often inside a
// 4x oversampler) and output gain itself; NXAmpCompressorWrap owns the model and its knob links.

#include "dsp/framework/NXAmpGain.h"
#include "dsp/framework/SingleValueControl.h"
#include <memory>

class NXAmpCompressorBasic : public AmpProcessor
{
public:
    /** Ramps the threshold to 10^(dB/20) (0 at -100 dB or below) over its ramp length. */
    virtual void setThreshold(float dB) noexcept;
    virtual void setDist(float) noexcept {}

    LinearRamp threshold;
    NXAmpGain inputGain;
    NXAmpGain outputGain;
    float baseDistortion = 1.0f;
};

class NXAmpCompressorWrap : public AmpProcessor, public LinkedToControls
{
public:
    explicit NXAmpCompressorWrap(std::unique_ptr<NXAmpCompressorBasic> model) noexcept : model(std::move(model)) {}

    /** Links stored centred; dB := the gain's base + Σ linear readings. */
    void addInputGainControl(SingleValueControl* control, const GainHelperV2& curve);
    void addOutputGainControl(SingleValueControl* control, const GainHelperV2& curve);
    /** d := the model's base distortion + Σ linear readings, passed to setDist. */
    void addDistControl(SingleValueControl* control, const GainHelperV2& curve);
    /** Input gain, output gain, distortion, in this order. */
    void updateFromControls() noexcept override;

    NXAmpCompressorBasic& getModel() noexcept { return *model; }

private:
    void updateInputGain() noexcept;
    void updateOutputGain() noexcept;
    void updateDistortion() noexcept;

    std::unique_ptr<NXAmpCompressorBasic> model;
    ControlLinks inputLinks, outputLinks, distortionLinks;
};
