/*
 * Wraps a processor tree so that each frame sees the newest parameter values and non-finite
 * samples are scrubbed on the way in and again on the way out.
 */
#include "dsp/framework/AmpChain.h"
#include "dsp/framework/NonFinite.h"
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

bool AmpChain::prepareToPlay(double sampleRate, int) noexcept
{
    // The finite test is needed because NaN compares false with the minimum and would pass the
    // second test.
    if (!std::isfinite(sampleRate) || sampleRate < minimumSampleRate)
        return false;
    // Applied first, so the new rate and the reset meet the latest settings.
    changes.applyPending();
    root.setSampleRate(static_cast<float>(sampleRate));
    root.reset();
    return true;
}

void AmpChain::process(int numSamples, float* const* channels, int numChannels) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    forEachFrame(numSamples, frameSize, channels, numChannels,
                 [this, numChannels](int n, float** frame)
                 {
                     changes.applyPending();
                     const int channelCount = numChannels > 1 ? 2 : 1;
                     NonFinite::scrub(frame, channelCount, n);
                     if (numChannels > 1)
                         root.process(n, frame);
                     else
                         root.process(n, frame[0]);
                     // A state that blew up inside the tree would poison every later frame.
                     if (NonFinite::scrub(frame, channelCount, n))
                         root.reset();
                 });
}
