#pragma once
// A cabinet: a table of impulse responses (each with its level) and one convolution holding the
// selected entry. Subclasses decide how a selection maps to an entry.

#include "dsp/convolution/ConvolutionProcessor.h"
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

    explicit CabinetBody(std::vector<Entry> table, Build build = Build::now);

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    /** A changed rate re-prepares the convolution with the current entry in place. */
    void setSampleRate(float rate) noexcept override;
    void setMaximumBlockSize(int hostMaximum) { convolutionProcessor.setMaximumBlockSize(hostMaximum); }
    ConvolutionProcessor& response() noexcept { return convolutionProcessor; }
    void reset() noexcept override;

    virtual void setCabType(int c) = 0;
    virtual void setMicType(int m) = 0;
    virtual void setCabMicType(int c, int m) = 0;

    int getCurrentIndex() const noexcept { return currentIndex.load(); }
    const Entry& currentEntry() const noexcept { return impulseResponses[static_cast<size_t>(currentIndex.load())]; }
    int tableSize() const noexcept { return static_cast<int>(impulseResponses.size()); }

protected:
    /** Selects entry index (clamped to the table); the convolution takes it over with its next block. */
    void loadEntry(int index) noexcept;

    ConvolutionProcessor convolutionProcessor;
    // Selections arrive on the audio thread; the editor reads the index from its own.
    std::atomic<int> currentIndex { 0 };
    std::vector<Entry> impulseResponses;
};
