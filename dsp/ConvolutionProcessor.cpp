#include "dsp/ConvolutionProcessor.h"

namespace
{
// Below 32 the convolution's partitions get so short that their count, not the transforms, costs.
constexpr int smallestChunk = 32;
constexpr int largestChunk = 512;
} // namespace

ConvolutionProcessor::ConvolutionProcessor(const void* data, int sizeInBytes)
    : requested { data, sizeInBytes }, loaded { data, sizeInBytes }
{
    prepareWithRequest();
}

void ConvolutionProcessor::prepareWithRequest()
{
    // Loaded before preparing: prepare installs a pending response at once, so the response is in
    // place when this returns (a load on its own is handed over by the loader thread later).
    convolution.reset();
    load(requested);
    convolution.prepare(spec);
}

void ConvolutionProcessor::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    if (static_cast<double>(rate) == spec.sampleRate)
        return;
    spec.sampleRate = static_cast<double>(rate);
    prepareWithRequest();
}

int ConvolutionProcessor::chunkSizeFor(int hostMaximum) noexcept
{
    // The convolution transforms a whole partition for every call, however few samples the call
    // brings: a host that sends tiny blocks would pay a 1024-point transform pair per sample.
    return juce::jlimit(smallestChunk, largestChunk, juce::nextPowerOfTwo(juce::jmax(1, hostMaximum)));
}

void ConvolutionProcessor::setMaximumBlockSize(int hostMaximum)
{
    const auto chunk = static_cast<juce::uint32>(chunkSizeFor(hostMaximum));
    if (chunk == spec.maximumBlockSize)
        return;
    spec.maximumBlockSize = chunk;
    prepareWithRequest();
}

void ConvolutionProcessor::request(const void* data, int sizeInBytes) noexcept
{
    requested = { data, sizeInBytes };
}

void ConvolutionProcessor::load(const Response& response) noexcept
{
    loaded = response;
    lastLoadMs = juce::Time::getMillisecondCounter();
    convolution.loadImpulseResponse(response.data, static_cast<size_t>(response.size),
                                    juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no, 0,
                                    juce::dsp::Convolution::Normalise::yes);
}

void ConvolutionProcessor::loadRequest() noexcept
{
    // The convolution's loader thread builds each new engine; asked faster than it works (a host
    // restoring states or moving the selection every block), its queue fills and the convolution
    // then frees a replaced engine on the audio thread. Pacing loads by wall time keeps that queue
    // short however fast an offline host renders; the latest request always wins.
    if (requested == loaded || juce::Time::getMillisecondCounter() - lastLoadMs < minimumLoadIntervalMs)
        return;
    load(requested);
}

void ConvolutionProcessor::process(int numSamples, float* channel) noexcept
{
    processChunks(numSamples, &channel, 1);
}

void ConvolutionProcessor::process(int numSamples, float* const* channels) noexcept
{
    processChunks(numSamples, channels, 2);
}

void ConvolutionProcessor::reset() noexcept
{
    convolution.reset();
}

void ConvolutionProcessor::processChunks(int numSamples, float* const* channels, int numChannels) noexcept
{
    loadRequest();
    forEachFrame(numSamples, getChunkSize(), channels, numChannels, [&](int n, float** chunk) {
        juce::dsp::AudioBlock<float> block(chunk, static_cast<size_t>(numChannels), static_cast<size_t>(n));
        juce::dsp::ProcessContextReplacing<float> context(block);
        convolution.process(context);
    });
}
