#pragma once
// A cabinet: a table of impulse responses (each with its level) and one convolution holding the
// selected entry. Subclasses decide how a selection maps to an entry.

#include "dsp/ConvolutionProcessor.h"
#include <atomic>
#include <vector>

class CabinetBody : public AmpProcessor
{
public:
    struct Entry
    {
        const void* data;
        int size;
        float levelDb;
    };

    explicit CabinetBody(std::vector<Entry> table);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** A changed rate re-prepares the convolution and loads the current entry again. */
    void setSampleRate(float rate) noexcept override;
    void reset() noexcept override;

    virtual void setCabType(int c) = 0;
    virtual void setMicType(int m) = 0;
    virtual void setCabMicType(int c, int m) = 0;

    int getCurrentIndex() const noexcept { return currentIndex.load(); }
    const Entry& currentEntry() const noexcept { return impulseResponses[static_cast<size_t>(currentIndex.load())]; }
    int tableSize() const noexcept { return static_cast<int>(impulseResponses.size()); }

protected:
    /** Loads entry index (clamped to the table) into the convolution. */
    void loadEntry(int index);

    juce::dsp::ProcessSpec processSpec { 44100.0, 512, 2 };
    ConvolutionProcessor convolutionProcessor;
    // Selections come from the parameter thread; a rate change re-loads the entry on the audio thread.
    std::atomic<int> currentIndex { 0 };
    std::vector<Entry> impulseResponses;
};
