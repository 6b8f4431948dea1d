#pragma once
// Amp model 0, "57 Tweed": a small, early-breaking clean amp. Its character lies in the stages and
// the curves of its three knobs (1..12); above 5 the Gain knob also fattens the voicing.
//
//   fixed EQ (LS 30, peak 50, HS 90, LP 15 k) -> tone (HS 4 k, HS 300) -> [soft clip, post gain] at 4x -> master

#include "dsp/amps/ModelStages.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

namespace GAMP_57
{
struct FundalmentalEQ : FilterStage<4>
{
    FundalmentalEQ();
};

/** The Tone knob: Tone 1 cuts the 4 kHz shelf by 36 dB, Tone 12 lifts the 300 Hz shelf by 15 dB. */
struct ToneControl : FilterStage<2, SingleValueControl>
{
    ToneControl();
};

/** The Gain knob: one full-range soft-clipping band and a gain after it. */
class VolumeControl57 : public VolumeControl
{
public:
    explicit VolumeControl57(FundalmentalEQ& voicing);

    NXAmpGainWrap postGainStage { this, { 1, 3.5f, 12, -9, -3, -9 } };
    NXAmpCompressorWrap band = makeBand<CMModelARSmooth>(0.0f, 0.0f, -3.0f, 0.1f, 0.2f, 15000.0f);
};
} // namespace GAMP_57

class NXGuitarAmp57D : public AmpProcessor
{
public:
    NXGuitarAmp57D();

    GAMP_57::FundalmentalEQ fundamentalEQ;
    GAMP_57::ToneControl tone;
    GAMP_57::VolumeControl57 volume { fundamentalEQ };
    NXOverSamplingProcessor volumeOversampling { &volume };
    MasterControl master { { 1, 6, 12, -18, 0, 9 }, 6.0f };
};
