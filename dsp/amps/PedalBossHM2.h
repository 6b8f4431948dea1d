#pragma once
// Pedal 3, "bossHm2": a fixed scooped voicing, a distortion knob with a three-band hard clipper
// at four times the rate (higher bands driven harder and brought back down; each band clipped
// through its antiderivative, since the harmonics of so hard a drive reach past the raised rate),
// and a level knob.
// Its bass and treble knobs hold values for the pages and move nothing.
//
//   pre-EQ (HP 60, peak, shelves, LP 4000) -> [gain, bands 20-500 / 500-2000 / 2000-20000] at 4x -> level

#include "dsp/amps/ModelStages.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

namespace GPedalBossHM2
{
struct PreEQ : FilterStage<5>
{
    PreEQ();
};

struct BassControl : SingleValueControl
{
    BassControl() : SingleValueControl(0.0f) {}
};

struct TrebleControl : SingleValueControl
{
    TrebleControl() : SingleValueControl(0.0f) {}
};

class DistControl : public VolumeControl
{
public:
    DistControl();

    NXAmpGainWrap gain { this, { 0, 5, 10, 9, 18, 27 } };
    NXAmpCompressorWrap lowBand = makeBand<CMHKModelADAA>(0.0f, 0.0f, 0.125892535f);
    NXAmpCompressorWrap middleBand = makeBand<CMHKModelADAA>(9.0f, -9.0f, 0.125892535f);
    NXAmpCompressorWrap highBand = makeBand<CMHKModelADAA>(18.0f, -18.0f, 0.125892535f);
};
} // namespace GPedalBossHM2

class PedalBossHM2 : public AmpProcessor
{
public:
    PedalBossHM2();

    GPedalBossHM2::PreEQ preEQ;
    GPedalBossHM2::BassControl bass;
    GPedalBossHM2::TrebleControl treble;
    GPedalBossHM2::DistControl distortion;
    NXOverSamplingProcessor distortionOversampling { &distortion };
    MasterControl level { { 0, 5, 10, -9, 0, 9 }, 5.0f };
};
