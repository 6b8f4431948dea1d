#include "dsp/convolution/ConvolutionProcessor.h"
#include "dsp/convolution/ConvolutionLoader.h"
#include "dsp/framework/OfflineWait.h"
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr int defaultScratch = 512;
} // namespace

ConvolutionProcessor::ConvolutionProcessor(const void* data, int sizeInBytes, Build when)
    : requestedData(data), requestedSize(sizeInBytes)
{
    scratch.setSize(2, defaultScratch);
    fadeLength = juce::roundToInt(crossfadeSeconds * sampleRate);
    if (when == Build::now)
        buildAndStartLoader();
}

void ConvolutionProcessor::buildAndStartLoader()
{
    current = build(readRequest());
    startLoader();
}

ConvolutionProcessor::~ConvolutionProcessor()
{
    stopLoader();
}

void ConvolutionProcessor::startLoader()
{
    built = current->response;
    ConvolutionLoader::add(*this);
}

void ConvolutionProcessor::stopLoader()
{
    ConvolutionLoader::remove(*this);
    delete pending.exchange(nullptr);
    delete retired.exchange(nullptr);
    delete previous;
    previous = nullptr;
}

void ConvolutionProcessor::setSampleRate(float rate) noexcept
{
    if (rate == sampleRate)
        return;
    stopLoader(); // the loader builds at the stored rate
    sampleRate = rate;
    fadeLength = std::max(1, juce::roundToInt(crossfadeSeconds * rate));
    if (current != nullptr)
        buildAndStartLoader();
}

void ConvolutionProcessor::setMaximumBlockSize(int hostMaximum)
{
    if (hostMaximum > scratch.getNumSamples())
        scratch.setSize(2, hostMaximum);
    if (current == nullptr)
        buildAndStartLoader();
}

void ConvolutionProcessor::request(const void* data, int sizeInBytes) noexcept
{
    // A sequence count around the pair: odd while it is written, so the loader never builds from a
    // pointer of one request and the size of another.
    const unsigned sequence = requestSequence.load(std::memory_order_relaxed);
    requestSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    requestedData.store(data, std::memory_order_relaxed);
    requestedSize.store(sizeInBytes, std::memory_order_relaxed);
    requestSequence.store(sequence + 2, std::memory_order_release);
    ConvolutionLoader::wake();
}

ConvolutionProcessor::Response ConvolutionProcessor::readRequest() const noexcept
{
    for (;;)
    {
        const unsigned before = requestSequence.load(std::memory_order_acquire);
        const Response r { requestedData.load(std::memory_order_relaxed),
                           requestedSize.load(std::memory_order_relaxed) };
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && requestSequence.load(std::memory_order_relaxed) == before)
            return r;
        juce::Thread::yield();
    }
}

bool ConvolutionProcessor::isRequestLoaded() const noexcept
{
    return current != nullptr && previous == nullptr && current->response == readRequest();
}

void ConvolutionProcessor::awaitRequestOffline() noexcept
{
    // Done when the latest request plays or waits in the slot. An older engine in the slot is taken
    // over at once to make room; one that waits for a crossfade of this thread to end ends the wait
    // too, since the loader cannot go on before this thread does. First the loader frees the engine
    // the last crossfade let go: until it has, no engine is taken over, and the one in the slot would
    // start at whichever block comes after the loader's next pass.
    OfflineWait::until(
        [this]
        {
            if (retired.load() != nullptr)
                return false;
            takePending();
            const auto wanted = readRequest();
            const Engine* next = pending.load();
            return current->response == wanted ||
                   (next != nullptr && (next->response == wanted || previous != nullptr));
        },
        [] { ConvolutionLoader::wake(); });
}

std::unique_ptr<ConvolutionProcessor::Engine> ConvolutionProcessor::build(const Response& response) const
{
    auto engine = std::make_unique<Engine>();
    engine->response = response;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(
        new juce::MemoryInputStream(response.data, static_cast<size_t>(response.size), false), true));
    if (reader == nullptr || reader->lengthInSamples < 1)
        return engine; // silent, as the response has no audio
    juce::AudioBuffer<float> audio(static_cast<int>(std::min(2u, reader->numChannels)),
                                   static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    engine->convolution.load(PartitionedConvolution::playableResponse(audio, reader->sampleRate, sampleRate));
    return engine;
}

void ConvolutionProcessor::serveLoads()
{
    delete retired.exchange(nullptr);
    const auto wanted = readRequest();
    // Only the latest request is built, and one engine waits at most.
    if (!(wanted == built) && pending.load() == nullptr)
    {
        pending = build(wanted).release();
        built = wanted;
    }
}

void ConvolutionProcessor::takePending() noexcept
{
    if (previous != nullptr || retired.load() != nullptr)
        return;
    Engine* next = pending.exchange(nullptr);
    if (next == nullptr)
        return;
    previous = current.release();
    current.reset(next);
    fadePosition = 0;
    ConvolutionLoader::wake(); // a later request may have waited for the slot
}

void ConvolutionProcessor::process(int numSamples, float* channel) noexcept
{
    processBlock(numSamples, &channel, 1);
}

void ConvolutionProcessor::process(int numSamples, float* const* channels) noexcept
{
    processBlock(numSamples, channels, 2);
}

void ConvolutionProcessor::reset() noexcept
{
    if (current == nullptr)
        return;
    current->convolution.reset();
    if (previous != nullptr)
        previous->convolution.reset();
}

void ConvolutionProcessor::processBlock(int numSamples, float* const* channels, int numChannels) noexcept
{
    takePending();
    if (previous == nullptr)
        return current->convolution.process(channels, channels, numChannels, numSamples);
    forEachFrame(numSamples, scratch.getNumSamples(), channels, numChannels,
                 [&](int n, float** frame)
                 {
                     if (previous != nullptr)
                         crossfade(n, frame, numChannels);
                     else
                         current->convolution.process(frame, frame, numChannels, n);
                 });
}

void ConvolutionProcessor::crossfade(int n, float* const* channels, int numChannels) noexcept
{
    // The old engine hears the same input as the new one until the fade ends.
    for (int c = 0; c < numChannels; ++c)
        scratch.copyFrom(c, 0, channels[c], n);
    float* old[2] = { scratch.getWritePointer(0), scratch.getWritePointer(1) };
    previous->convolution.process(old, old, numChannels, n);
    current->convolution.process(channels, channels, numChannels, n);
    for (int i = 0; i < n; ++i)
    {
        const float g = std::min(1.0f, static_cast<float>(fadePosition + i) / static_cast<float>(fadeLength));
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = g * channels[c][i] + (1.0f - g) * old[c][i];
    }
    fadePosition += n;
    if (fadePosition >= fadeLength)
    {
        retired = previous;
        previous = nullptr;
        ConvolutionLoader::wake();
    }
}
