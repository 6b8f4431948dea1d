/*
 * Passes each call on to the listed sub-processors in the order they were added, so the process
 * calls chain their work in place on the same buffers.
 */
#include "dsp/framework/AmpProcessor.h"

void AmpProcessor::process(int numSamples, float* channel) noexcept
{
    for (auto* p : subProcessors)
        p->process(numSamples, channel);
}

void AmpProcessor::process(int numSamples, float* const* channels) noexcept
{
    for (auto* p : subProcessors)
        p->process(numSamples, channels);
}

void AmpProcessor::setSampleRate(float rate) noexcept
{
    if (rate == sampleRate) // false for a NaN, which therefore counts as a change
        return;
    sampleRate = rate;
    for (auto* p : subProcessors)
        p->setSampleRate(rate);
}

void AmpProcessor::reset() noexcept
{
    for (auto* p : subProcessors)
        p->reset();
}

// Links only: the child does not take over this node's rate here, and hears of one only when a
// later setSampleRate changes the parent's.
void AmpProcessor::addSubProcessor(AmpProcessor* p)
{
    subProcessors.push_back(p);
    p->parent = this;
}
