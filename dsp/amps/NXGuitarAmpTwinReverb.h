#pragma once
// Amp model 1, "65 Twang": a loud clean amp with a two-band soft distortion, a tone section after
// it, and a bright switch that re-voices the fixed EQ. Knobs run 1..10.
//
//   fixed EQ (LS, peak, HS, LP) -> [2 soft bands, post gain] at 4x -> bass -> middle -> treble -> master

#include "dsp/amps/ModelStages.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

namespace GAMP_TWIN
{
/** Low shelf, peak, high shelf, fourth-order low-pass (the normal voicing as built). */
struct FundamentalEQ : FilterStage<4>
{
    FundamentalEQ();
};

/** The Volume knob: bands 20-750 and 750-20000 Hz, both driven harder, and a gain after them. */
class VolumeControlTwin : public VolumeControl
{
public:
    VolumeControlTwin();

    NXAmpGainWrap postGainStage { this, { 1, 3.5f, 10, -6, 0, -8 } };
    NXAmpCompressorWrap lowBand = makeBand<CMModelARSmooth>(0.0f, 0.0f, -6.0f, 0.12f, 1.2f, 3000.0f);
    NXAmpCompressorWrap highBand = makeBand<CMModelARSmooth>(0.0f, 0.0f, -6.0f, 0.15f, 1.5f, 9000.0f);
};

/** Each tone knob owns one filter; its links are made by the model. */
struct ToneKnob : FilterStage<1, SingleValueControl>
{
    ToneKnob(bool shelf, float hz);
};
struct BassControl : ToneKnob
{
    BassControl() : ToneKnob(false, 90.0f) {}
};
struct MiddleControl : ToneKnob
{
    MiddleControl() : ToneKnob(true, 300.0f) {}
};
struct TrebleControl : ToneKnob
{
    TrebleControl() : ToneKnob(true, 300.0f) {}
};
} // namespace GAMP_TWIN

class NXGuitarAmpTwinReverb : public AmpProcessor
{
public:
    NXGuitarAmpTwinReverb();

    /** Re-voices the fixed EQ; the same state again does nothing. Knob offsets stay on top. */
    void setBright(bool b) noexcept;
    bool isBright() const noexcept { return bright; }

    GAMP_TWIN::FundamentalEQ fundamentalEQ;
    GAMP_TWIN::BassControl bass;
    GAMP_TWIN::MiddleControl middle;
    GAMP_TWIN::TrebleControl treble;
    GAMP_TWIN::VolumeControlTwin volume;
    MasterControl master { { 1, 5.5f, 10, -18, 0, 9 }, 5.5f };
    NXOverSamplingProcessor volumeOversampling { &volume };

private:
    bool bright = false;
};
