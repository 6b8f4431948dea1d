#pragma once
// A convolution with an embedded impulse response, run in place on blocks of any length on the
// partitioned engine the reverb uses (no latency; a one-sample block costs no transform).
//
// A newly requested response is built on the process's loader thread (ConvolutionLoader: decoding,
// resampling and transforming allocate) and handed over through an atomic slot; the audio thread
// crossfades from the engine it played to the new one over 50 ms, then hands the old one back to
// the loader, which frees it. Each step that leaves the loader work wakes it:
//
//   request --> loader: build --> [pending] --> audio: crossfade old -> new --> [retired] --> loader: free
//
// Threads: the constructor, setSampleRate and setMaximumBlockSize run where the host prepares
// (never beside the audio thread); request and the processing run on the audio thread, which
// never waits, locks or allocates: a response asked for while a crossfade runs waits for its end.

#include "dsp/convolution/PartitionedConvolution.h"
#include "dsp/framework/AmpProcessor.h"
#include <atomic>
#include <juce_core/juce_core.h>

class ConvolutionProcessor : public AmpProcessor
{
public:
    /** Prepared for 44100 Hz, with the response in place; or, built at preparation, with nothing
        in place until setMaximumBlockSize (it must not process before). */
    ConvolutionProcessor(const void* data, int sizeInBytes, Build build = Build::now);
    ~ConvolutionProcessor() override;

    /** A changed rate rebuilds the engine with the requested response in place. */
    void setSampleRate(float rate) noexcept override;
    /** Sizes the crossfade's scratch for the host's largest block (longer blocks fade in parts);
        one built at preparation builds the requested response now, at the rate set last. */
    void setMaximumBlockSize(int hostMaximum);

    /** Asks for another response; the loader builds the latest request and the audio thread takes
        it over with a crossfade. */
    void request(const void* data, int sizeInBytes) noexcept;
    /** True once the requested response plays. */
    bool isRequestLoaded() const noexcept;
    /** Offline renders only (it may wait and wake the loader): returns once the loader has built the
        latest request, so that a render places a response change at the same sample every time. */
    void awaitRequestOffline() noexcept;

    void process(int numSamples, float* channel) noexcept override;
    void process(int numSamples, float* const* channels) noexcept override;
    void reset() noexcept override;

    static constexpr double crossfadeSeconds = 0.05;

private:
    struct Response
    {
        const void* data = nullptr;
        int size = 0;
        bool operator==(const Response& other) const noexcept { return data == other.data; }
    };
    struct Engine
    {
        PartitionedConvolution convolution;
        Response response;
    };

    friend class ConvolutionLoader;
    /** Loader thread: frees the engine handed back and builds the latest request when the slot is free. */
    void serveLoads();
    Response readRequest() const noexcept;
    std::unique_ptr<Engine> build(const Response& response) const;
    void takePending() noexcept;
    void processBlock(int numSamples, float* const* channels, int numChannels) noexcept;
    void crossfade(int numSamples, float* const* channels, int numChannels) noexcept;
    /** Has the loader serve this processor (or no longer, once no pass of it runs). */
    void startLoader();
    void stopLoader();
    void buildAndStartLoader();

    std::unique_ptr<Engine> current;
    /** The engine faded out, owned here while the crossfade runs. */
    Engine* previous = nullptr;
    std::atomic<Engine*> pending { nullptr }, retired { nullptr };
    /** The request, written by the audio thread under a sequence count the loader checks. */
    std::atomic<const void*> requestedData;
    std::atomic<int> requestedSize;
    std::atomic<unsigned> requestSequence { 0 };
    /** The response of the engine the loader built last (loader thread, or while it is stopped). */
    Response built;
    juce::AudioBuffer<float> scratch;
    int fadePosition = 0, fadeLength = 1;
};
