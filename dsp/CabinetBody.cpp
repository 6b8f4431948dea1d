/*
 * Keeps one convolution in step with the selected table entry: loadEntry and a changed sample rate
 * both hand it the entry at currentIndex, while processing and reset go straight through to it.
 */
#include "dsp/CabinetBody.h"

// The table must hold at least one entry. convolutionProcessor is declared before
// impulseResponses, so front() is read before the table is moved away.
CabinetBody::CabinetBody(std::vector<Entry> table)
    : convolutionProcessor(table.front().data, table.front().size), impulseResponses(std::move(table))
{
    convolutionProcessor.prepare(processSpec, impulseResponses.front().data, impulseResponses.front().size);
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
    if (static_cast<double>(rate) == processSpec.sampleRate)
        return;
    processSpec.sampleRate = static_cast<double>(rate);
    const auto& entry = currentEntry();
    convolutionProcessor.prepare(processSpec, entry.data, entry.size);
}

void CabinetBody::reset() noexcept
{
    convolutionProcessor.reset();
}

void CabinetBody::loadEntry(int index)
{
    // With 4 entries, index 9 becomes 3 and -1 becomes 0.
    currentIndex = juce::jlimit(0, tableSize() - 1, index);
    const auto& entry = currentEntry();
    convolutionProcessor.load(entry.data, entry.size);
}
