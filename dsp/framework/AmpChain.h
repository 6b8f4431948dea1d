#pragma once
// Runs a tree of amp processors for a host: the one place that turns host blocks into the frames
// the tree expects.
//
// - prepareToPlay (message thread, audio stopped) sets the tree's rate and resets it. Every
//   buffer of the tree is sized for a frame of 512 samples when it is built, so nothing depends on
//   the host's block size; a host block of any length is cut into frames of at most 512.
// - process (audio thread) flushes denormals, applies the parameter changes posted since the last
//   frame at each frame boundary, and runs the tree; it never allocates, locks or throws.
// - post (parameter thread) queues a setter call for the next frame boundary.

#include "dsp/framework/AmpParameterQueue.h"
#include "dsp/framework/AmpProcessor.h"

class AmpChain
{
public:
    static constexpr int frameSize = 512;
    /** Below this rate a 0.1 s fade would have one sample or less: such a rate is refused. */
    static constexpr double minimumSampleRate = 20.0;

    explicit AmpChain(AmpProcessor& root) noexcept : root(root) {}

    /** Returns false (and changes nothing) for a rate the chain cannot run at. */
    bool prepareToPlay(double sampleRate, int maximumBlockSize) noexcept;
    /** One (numChannels 1) or two channels in place. */
    void process(int numSamples, float* const* channels, int numChannels) noexcept;

    template <auto Setter, class Target> bool post(Target& target, float value) noexcept
    {
        return changes.post<Setter>(target, value);
    }

    /** Applies what is pending now (an owner that drives the tree itself, between frames). */
    void applyPendingChanges() noexcept { changes.applyPending(); }

private:
    AmpProcessor& root;
    AmpParameterQueue changes;
};
