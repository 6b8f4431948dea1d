#pragma once
// Pedal 0, "delux": a fixed mid-forward voicing, a soft x/(1+|x|) drive at four times the rate,
// and a level knob.
//
//   pre-EQ (low shelf, peak, high shelf) -> [drive gain, ANModel] at 4x -> level

#include "dsp/amps/ModelStages.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

namespace GPedalDeluxe
{
struct PreEQ : FilterStage<3>
{
    PreEQ();
};

class DriveControl : public SingleValueControl
{
public:
    DriveControl();
    /** Moves its own gain stage only. */
    void setValue(float v) noexcept override;

    NXAmpGainWrap gain { this, { 0, 5, 10, -6, 0, 6 } };
    ANModel clipper;
};
} // namespace GPedalDeluxe

class PedalDeluxe5E3 : public AmpProcessor
{
public:
    PedalDeluxe5E3();

    GPedalDeluxe::PreEQ preEQ;
    GPedalDeluxe::DriveControl drive;
    NXOverSamplingProcessor driveOversampling { &drive };
    MasterControl level { { 0, 5, 10, -6, 0, 6 }, 5.0f };
};
