#pragma once
// A convolution with an embedded impulse response, run in place on blocks of any length: the
// block is handed to the convolution in chunks of at most the chunk size.
//
// Threads: the constructor, setSampleRate and setMaximumBlockSize run where the host prepares
// (never beside the audio thread); request and the processing run on the audio thread.

#include "dsp/AmpProcessor.h"
#include <juce_dsp/juce_dsp.h>

class ConvolutionProcessor : public AmpProcessor
{
public:
    /** Prepared for 44100 Hz and chunks of 512 samples, with the response in place. */
    ConvolutionProcessor(const void* data, int sizeInBytes);

    /** A changed rate re-prepares the convolution with the requested response in place. */
    void setSampleRate(float rate) noexcept override;
    /** Sizes the chunks from the host's largest block (see chunkSizeFor); re-prepares on a change. */
    void setMaximumBlockSize(int hostMaximum);
    /** The convolution's partition for a host whose blocks hold at most hostMaximum samples. */
    static int chunkSizeFor(int hostMaximum) noexcept;
    int getChunkSize() const noexcept { return static_cast<int>(spec.maximumBlockSize); }

    /** Asks for another response; the latest request is loaded with the next processed block, or
        once the convolution's loader has had minimumLoadIntervalMs since the last one. */
    void request(const void* data, int sizeInBytes) noexcept;
    /** True once the requested response has been handed to the convolution's loader. */
    bool isRequestLoaded() const noexcept { return requested == loaded; }

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void reset() noexcept override;

    static constexpr juce::uint32 minimumLoadIntervalMs = 50;

private:
    struct Response
    {
        const void* data;
        int size;
        bool operator==(const Response& other) const noexcept { return data == other.data; }
    };

    void prepareWithRequest();
    void load(const Response& response) noexcept;
    void loadRequest() noexcept;
    void processChunks(int numSamples, float* const* channels, int numChannels) noexcept;

    juce::dsp::Convolution convolution;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    Response requested, loaded;
    juce::uint32 lastLoadMs = 0;
};
