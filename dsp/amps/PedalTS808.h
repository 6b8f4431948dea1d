#pragma once
// Pedal 2, "ts808": a tone knob that moves a bass-cut shelf and a first-order low-pass, a drive
// knob with a two-band hard clipper at four times the rate, and a level knob.
//
//   tone (low shelf, low-pass) -> [drive gain, bands 20-700 / 700-20000 Hz] at 4x -> level

#include "dsp/amps/ModelStages.h"
#include "dsp/amps/VolumeControl.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

namespace GPedalTS808
{
struct PreEQ : FilterStage<2, SingleValueControl>
{
    PreEQ();
};

class PedalGain : public VolumeControl
{
public:
    PedalGain();

    NXAmpGainWrap gain { this, { 0, 5, 10, 6, 12, 18 } };
    NXAmpCompressorWrap lowBand = makeBand<CMHKModel>(3.0f, 0.0f, 0.177827939f);
    NXAmpCompressorWrap highBand = makeBand<CMHKModel>(0.0f, 0.0f, 0.177827939f);
};
} // namespace GPedalTS808

class PedalTS808 : public AmpProcessor
{
public:
    PedalTS808();

    GPedalTS808::PreEQ tone;
    GPedalTS808::PedalGain drive;
    NXOverSamplingProcessor driveOversampling { &drive };
    MasterControl level { { 0, 5, 10, -15, -3, 9 }, 5.0f };
};
