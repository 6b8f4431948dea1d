#pragma once
// The base of every node of the amp chain: a processor that works in place on one or two float
// channels and visits an ordered list of sub-processors. The object that builds a tree owns its
// nodes (usually as members by value); the lists only point at them.
//
// Threads: process, setSampleRate and reset run on the audio thread (through AmpChain, which also
// hands parameter changes over at frame boundaries); a tree is built once in its owner's
// constructor and never re-linked.

#include <algorithm>
#include <vector>

class AmpProcessor
{
public:
    /** When a processor with costly set-up makes it: at once, or once its owner prepares to play
        (a plug-in that a host only scans then never makes it). */
    enum class Build
    {
        now,
        atPreparation
    };

    AmpProcessor() = default;
    virtual ~AmpProcessor() = default;
    AmpProcessor(const AmpProcessor&) = delete;
    AmpProcessor& operator=(const AmpProcessor&) = delete;

    /** Runs every sub-processor on one channel of n samples, in list order. */
    virtual void process(int numSamples, float* channel) noexcept;
    /** Runs every sub-processor on two channels (left, right), in list order. */
    virtual void process(int numSamples, float* const* channels) noexcept;
    /** Stores a changed rate (a NaN counts as changed) and passes it on; an unchanged rate stops here. */
    virtual void setSampleRate(float rate) noexcept;
    virtual void reset() noexcept;

    /** Appends p to the processing list (twice added runs twice) and makes this its parent. */
    void addSubProcessor(AmpProcessor* p);

    float getSampleRate() const noexcept { return sampleRate; }
    AmpProcessor* getParent() const noexcept { return parent; }
    const std::vector<AmpProcessor*>& getSubProcessors() const noexcept { return subProcessors; }

protected:
    std::vector<AmpProcessor*> subProcessors;
    float sampleRate = 44100.0f;
    AmpProcessor* parent = nullptr;
};

/** Cuts a block of one or two channels into frames of at most frameSize samples and calls
    frame(n, channelsAdvancedToTheFrame) for each, in order. */
template <class Frame>
void forEachFrame(int numSamples, int frameSize, float* const* channels, int numChannels, Frame&& frame) noexcept
{
    for (int start = 0; start < numSamples; start += frameSize)
    {
        float* advanced[2] = { channels[0] + start, channels[numChannels > 1 ? 1 : 0] + start };
        frame(std::min(frameSize, numSamples - start), advanced);
    }
}
