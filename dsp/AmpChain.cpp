/*
 * Runs the root node over audio frame by frame, so that queued parameter changes land between
 * frames.
 */
#include "dsp/AmpChain.h"
#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

bool AmpChain::prepareToPlay(double sampleRate, int) noexcept
{
    // The finite test also refuses NaN; after a refusal, queued changes stay queued and root keeps
    // its state.
    if (!std::isfinite(sampleRate) || sampleRate < minimumSampleRate)
        return false;
    // Earlier changes go in before the reset.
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
                     if (numChannels > 1)
                         root.process(n, frame);
                     else
                         root.process(n, frame[0]);
                 });
}
