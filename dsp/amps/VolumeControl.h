#pragma once
// The drive knob of the pedals and amp models: a knob that owns a band-split distortion and moves
// a gain stage in front of it and one behind it. The subclass holds the two gain wraps (either may
// be absent), adds the distortion's bands and calls wireStages; processing is the list
//
//   [pre gain] -> distortion (bands summed) -> [post gain]
//
// Threads: setValue runs where the owner's knob changes are applied (AmpChain posts them to the
// audio thread at frame boundaries); it re-targets ramps and re-designs filters, never allocates.

#include "dsp/framework/NXAmpGainWrap.h"
#include "dsp/shapers/MultiBandDist.h"

class VolumeControl : public SingleValueControl
{
public:
    explicit VolumeControl(float value) : SingleValueControl(value) {}

    /** Stores v, then re-evaluates the pre gain, every linked processor and the post gain, in
        that order. */
    void setValue(float v) noexcept override;

    NXAmpGainWrap* getPreGain() const noexcept { return preGain; }
    NXAmpGainWrap* getPostGain() const noexcept { return postGain; }
    MultiBandDist& getDistortion() noexcept { return distortion; }

protected:
    /** Points at the subclass's gain stages (not owned) and fills the processing list. */
    void wireStages(NXAmpGainWrap* pre, NXAmpGainWrap* post);

    NXAmpGainWrap* preGain = nullptr;
    NXAmpGainWrap* postGain = nullptr;
    MultiBandDist distortion;
};
