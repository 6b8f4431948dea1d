#pragma once
// How the microphone and room channels add their buffers into the amp module's output: while pan,
// polarity or level ramp, sample by sample; in steady state one multiply per side, and a side
// panned fully away is skipped (not scaled, metered or added).

#include "dsp/framework/AmpHistory.h"
#include "dsp/framework/MixableChannelInversion.h"
#include "dsp/framework/Panning.h"

struct PannedChannel
{
    Panning& panning;
    MixableChannelInversion& inversion;
    AmpHistory& meters;
    LinearRamp& level;
};

void mixPannedChannel(PannedChannel channel, int numSamples, float* const* buffers, float* const* out) noexcept;

/** The polarity and pan ramps of a channel take the rate (0.1 s and 0.05 s), snapping to their targets. */
void setPannedChannelSampleRate(PannedChannel channel, float rate) noexcept;
