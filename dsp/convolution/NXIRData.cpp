/*
 * Holds an impulse response behind a run of zeros and derives a reshaped copy from it. Embedded
 * data goes through decode, which keeps a process-wide map of weak references, and base then
 * points into the shared result; init instead fills a base of its own. reshape decodes if needed,
 * then writes the room-sized response into processed and filters it there. The view from
 * getProcessedAudioBuffer points into processed, so it must not outlive that buffer or a resize of
 * it.
 */
#include "dsp/convolution/NXIRData.h"
#include <algorithm>
#include <map>
#include <mutex>

namespace
{
constexpr float minus24dB = 0.063095726f;
constexpr float plus12dB = 3.9810717f;
} // namespace

NXIRData::NXIRData(int zeros) : area(zeros) {}

NXIRData::NXIRData(const char* data, int size, int zeros) : area(zeros), embedded(data), embeddedBytes(size) {}

void NXIRData::decodeEmbedded()
{
    if (embedded == nullptr)
        return;
    shared = decode(embedded, embeddedBytes, area);
    // Makes later calls return at once, even when the data proved unreadable.
    embedded = nullptr;
    if (shared->base.getNumSamples() == 0)
        return;
    sampleRate = shared->sampleRate;
    // Read only from here on: reshaping writes the processed variant, never the base.
    float* channels[2] = { const_cast<float*>(shared->base.getReadPointer(0)),
                           const_cast<float*>(shared->base.getReadPointer(1)) };
    // base does not own these samples; shared keeps them alive.
    base.setDataToReferTo(channels, 2, shared->base.getNumSamples());
}

std::shared_ptr<const NXIRData::Decoded> NXIRData::decode(const char* data, int size, int zeros)
{
    static std::mutex lock;
    // The number of zeros is part of the key because they are stored in the decoded buffer. Weak
    // pointers let the samples go with their last holder.
    static std::map<std::pair<const char*, int>, std::weak_ptr<const Decoded>> decoded;
    // Held through the decoding, so a second caller waits and finds the finished result.
    const std::lock_guard<std::mutex> guard(lock);
    auto& entry = decoded[{ data, zeros }];
    if (auto held = entry.lock())
        return held;
    NXIRData reading(zeros);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(new juce::MemoryInputStream(data, static_cast<size_t>(size), false), true));
    if (reader != nullptr)
        reading.init(reader.get());
    auto made = std::make_shared<Decoded>();
    made->base = std::move(reading.base);
    made->sampleRate = reading.sampleRate;
    entry = made;
    return made;
}

void NXIRData::init(juce::AudioFormatReader* reader)
{
    sampleRate = static_cast<float>(reader->sampleRate);
    const int frames = static_cast<int>(reader->lengthInSamples);
    base.setSize(2, area + frames);
    base.clear();
    reader->read(&base, area, frames, 0, true, true);
}

void NXIRData::reshape(int size, BiquadFilter* lowShelf, bool lowOn, BiquadFilter* highShelf, bool highOn)
{
    decodeEmbedded();
    roomSize = size;
    lowShelfOn = lowOn && lowShelf != nullptr;
    highShelfOn = highOn && highShelf != nullptr;
    if (!hasAudio())
        return;
    // True on the first reshape and after processed was freed. The clear sets the leading zeros,
    // which later steps leave alone because they start at area.
    if (processed.getNumSamples() != base.getNumSamples())
    {
        processed.setSize(2, base.getNumSamples());
        processed.clear();
    }
    applyRoomSizing();
    // The shelves are linear and time-invariant: their order does not change the result.
    if (lowShelfOn)
        applyShelf(*lowShelf);
    if (highShelfOn)
        applyShelf(*highShelf);
}

void NXIRData::applyRoomSizing()
{
    const int l = base.getNumSamples() - area;
    const int h = roomSize;
    for (int c = 0; c < 2; ++c)
    {
        const float* src = base.getReadPointer(c) + area;
        float* dst = processed.getWritePointer(c) + area;
        // Below three samples the clamp further down would have its limits crossed, and l - 1
        // could be zero as a divisor.
        if (h == 100 || l < 3)
        {
            std::copy(src, src + l, dst);
            continue;
        }
        if (h < 75)
        {
            // The first part of the response keeps its level (rising slightly), the rest drops by 24 dB.
            const int n = std::clamp(static_cast<int>(l * (h * 0.95 / 75.0 + 0.05)), 2, l - 1);
            // With h = 50 and l = 1000, n is 683: the gain climbs from 1 to about 1.063 over those
            // samples, and the other 317 are scaled by 0.063.
            float r = 1.0f;
            const float step = minus24dB / static_cast<float>(n - 1);
            for (int i = 0; i < n; ++i, r += step)
                dst[i] = src[i] * r;
            for (int i = n; i < l; ++i)
                dst[i] = src[i] * minus24dB;
            continue;
        }
        const bool smaller = h < 100;
        // m is the gain added per sample, spread over l - 1 steps. At h = 150 the gain runs from 1
        // to about 4.98 at the last sample.
        const float m = static_cast<float>(std::abs(h - 100)) * (smaller ? minus24dB : plus12dB) /
                        (smaller ? 25.0f : 50.0f) / static_cast<float>(l - 1);
        float r = 1.0f;
        for (int i = 0; i < l; ++i, r += m)
            dst[i] = src[i] * r;
    }
}

void NXIRData::applyShelf(BiquadFilter& shelf)
{
    // Clears what an earlier run left in the filter, which would otherwise ring into the start of
    // this response.
    shelf.reset();
    const int l = processed.getNumSamples() - area;
    for (int c = 0; c < 2; ++c)
    {
        float* x = processed.getWritePointer(c) + area;
        shelf.process(c, x, x, l);
    }
}

void NXIRData::getProcessedAudioBuffer(juce::AudioBuffer<float>& view, int start)
{
    // A start past the end gives an empty view instead of a negative length.
    const int from = std::clamp(start, 0, processed.getNumSamples());
    float* channels[2] = { processed.getWritePointer(0) + from, processed.getWritePointer(1) + from };
    view.setDataToReferTo(channels, 2, processed.getNumSamples() - from);
}
