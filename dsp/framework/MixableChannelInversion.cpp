/*
 * Keeps a polarity flag and the ramp that follows it; a call that leaves the flag as it is does
 * not touch the ramp.
 */
#include "dsp/framework/MixableChannelInversion.h"

MixableChannelInversion::MixableChannelInversion()
{
    // Starts settled at +1, with 4410 steps, which is 0.1 s at 44100 Hz, until a rate is set.
    polarity.setCurrentAndTargetValue(1.0f);
    polarity.reset(4410);
}

void MixableChannelInversion::setInverted(bool inv) noexcept
{
    if (inverted.load() == inv)
        return;
    inverted.exchange(inv);
    polarity.setTargetValue(inv ? -1.0f : 1.0f);
}

void MixableChannelInversion::setPolaritySampleRate(float rate) noexcept
{
    polarity.reset(static_cast<double>(rate), static_cast<double>(polarityRampTime));
}
