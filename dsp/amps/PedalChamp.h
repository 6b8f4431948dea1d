#pragma once
// Pedal 1, "champ": one drive knob that cuts lows and highs before a RovanModel while it raises
// both the gain into it and its distortion, so more drive means a narrower, hotter band clipping.
//
//   [bass cut, treble cut, drive gain] -> RovanModel at 4x -> level

#include "dsp/amps/ModelStages.h"
#include "dsp/framework/MasterControl.h"
#include "dsp/framework/NXOverSamplingProcessor.h"

class PedalChampDriveControl : public SingleValueControl
{
public:
    PedalChampDriveControl();
    /** Shelves, gain stage, then the clipper's distortion from the knob curve and its drive law. */
    void setValue(float v) noexcept override;

    NXAmpFilter bassCut;
    NXAmpFilter trebleCut;
    NXAmpGainWrap gain { this, { 0, 5, 10, 18, 22.5f, 27 } };
    RovanModel clipper;
    NXOverSamplingProcessor clipperOversampling { &clipper };
    GainHelperV2 distortionCurve { 0, 5, 10, 0, 0.15f, 0.3f };
};

class PedalChamp : public AmpProcessor
{
public:
    PedalChamp();

    PedalChampDriveControl drive;
    MasterControl level { { 0, 5, 10, -12, -6, 0 }, 5.0f };
};
