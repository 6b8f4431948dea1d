/*
 * Rendering walks through a copy of the input and processes it in place, in chunks of at most one
 * block. A chunk also ends wherever the next parameter change is due, so a change takes effect at
 * its exact sample. Changes reach their targets through setters that must be registered under the
 * same id beforehand. The chain keeps its state between renders, so a second render carries on
 * from the first.
 */
#include "AmpRenderRig.h"
#include <algorithm>

AmpRenderRig::AmpRenderRig(AmpProcessor& root, double sampleRate, int block) : chain(root), blockSize(block)
{
    chain.prepareToPlay(sampleRate, blockSize);
}

juce::AudioBuffer<float> AmpRenderRig::render(const juce::AudioBuffer<float>& input,
                                              std::vector<ParameterChange> changes)
{
    // The sort is stable, so changes at the same offset are applied in the order they were given.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    juce::AudioBuffer<float> out(input);
    const int total = out.getNumSamples();
    size_t next = 0;
    for (int start = 0; start < total;)
    {
        // Changes due by now go out before the chunk is processed, and ids without a setter are
        // skipped silently.
        for (; next < changes.size() && changes[next].offset <= start; ++next)
            if (auto it = setters.find(changes[next].id); it != setters.end())
                it->second(changes[next].value);
        int end = std::min(total, start + blockSize);
        // With blocks of 256 and a change at 100, the chunks are 0 to 100, then 100 to 356. The
        // pending offset is always beyond start here, so no chunk is empty.
        if (next < changes.size())
            end = std::min(end, changes[next].offset);
        float* channels[2] = { out.getWritePointer(0, start), out.getWritePointer(1, start) };
        chain.process(end - start, channels, 2);
        start = end;
    }
    return out;
}

std::vector<ParameterChange> AmpRenderRig::parseChanges(const juce::String& text)
{
    std::vector<ParameterChange> changes;
    for (const auto& item : juce::StringArray::fromTokens(text, " ", ""))
    {
        if (!item.containsChar(':') || !item.containsChar('='))
            continue;
        changes.push_back({ item.upToFirstOccurrenceOf(":", false, false).getIntValue(),
                            item.fromFirstOccurrenceOf(":", false, false).upToFirstOccurrenceOf("=", false, false),
                            item.fromFirstOccurrenceOf("=", false, false).getFloatValue() });
    }
    return changes;
}

bool AmpRenderRig::writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // A JUCE file stream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned>(audio.getNumChannels()), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> AmpRenderRig::sine(double sampleRate, double frequency, int numSamples, float level)
{
    juce::AudioBuffer<float> buffer(2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x =
            level * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
        buffer.setSample(0, i, x);
        buffer.setSample(1, i, x);
    }
    return buffer;
}
