/*
 * Holds one convolution over a table of responses: audio, rate and reset pass straight to it, and
 * selecting an entry requests its data.
 */
#include "dsp/stage/CabinetBody.h"

// The table must not be empty. The convolution is declared before impulseResponses, so it reads
// the first entry before the table is moved away.
CabinetBody::CabinetBody(std::vector<Entry> table, Build build)
    : convolutionProcessor(table.front().data, table.front().size, build), impulseResponses(std::move(table))
{
}

void CabinetBody::process(int numSamples, float* channel) noexcept
{
    convolutionProcessor.process(numSamples, channel);
}

void CabinetBody::process(int numSamples, float* const* channels) noexcept
{
    convolutionProcessor.process(numSamples, channels);
}

void CabinetBody::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    convolutionProcessor.setSampleRate(rate);
}

void CabinetBody::reset() noexcept
{
    convolutionProcessor.reset();
}

void CabinetBody::loadEntry(int index) noexcept
{
    currentIndex = juce::jlimit(0, tableSize() - 1, index);
    const auto& entry = currentEntry();
    convolutionProcessor.request(entry.data, entry.size);
}
