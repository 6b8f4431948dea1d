/*
 * Measures a finished render and saves it, as a WAV file and as a MIDI log. The level report
 * builds on the peak and clipping scans, which read the whole buffer anew on each call. Write
 * failures come back as a failed result naming the file.
 */
#include "tools/zorv-render/RenderResult.h"
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <limits>

juce::Result RenderResult::writeWav(const juce::File& file, double sampleRate) const
{
    const auto fail = [&file] { return juce::Result::fail("cannot write WAV file " + file.getFullPathName()); };
    // An early return leaves the target untouched: the temporary file is deleted when this goes
    // out of scope.
    juce::TemporaryFile temp(file);
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile());
        if (!stream->openedOk())
            return fail();
        std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
            stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 24, {}, 0));
        // Without a writer, the stream still belongs to its unique_ptr, which frees it.
        if (writer == nullptr)
            return fail();
        stream.release(); // the writer owns the stream now
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
            return fail();
    }
    // The writer had to go out of scope first: destroying it completes the WAV header and closes
    // the file.
    return temp.overwriteTargetFileWithTemporary() ? juce::Result::ok() : fail();
}

double RenderResult::peakDb() const
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = std::max(peak, audio.getMagnitude(channel, 0, audio.getNumSamples()));
    // Zero has no logarithm, so silence or an empty buffer gives -inf; a peak of 0.5 gives about
    // -6.0.
    return peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -std::numeric_limits<double>::infinity();
}

int RenderResult::clippedSamples() const
{
    int clipped = 0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* samples = audio.getReadPointer(channel);
        // Exactly 1.0 or -1.0 counts too, and a moment that clips in two channels counts twice.
        clipped += static_cast<int>(
            std::count_if(samples, samples + audio.getNumSamples(), [](float s) { return std::abs(s) >= 1.0f; }));
    }
    return clipped;
}

juce::String RenderResult::levelReport() const
{
    // Each warning starts with a line break because main.cpp splits the report at the first one:
    // the peak goes to standard output, the rest to the error stream.
    const double peak = peakDb();
    // Far below anything a listener or a dither could leave: the plug-in played nothing.
    const auto inaudible = "\nWarning: the output stays below " + juce::String(inaudibleDb, 0) +
                           " dBFS: nothing was played (is the plug-in's sample library loaded? see its message above)";
    if (std::isinf(peak))
        return "Peak -inf dBFS (silence)" + inaudible;
    juce::String report = "Peak " + juce::String(peak >= 0.0 ? "+" : "") + juce::String(peak, 1) + " dBFS";
    if (isInaudible())
        report << inaudible;
    if (const int clipped = clippedSamples(); clipped > 0)
        report << "\nWarning: the output clipped (" << clipped
               << " samples at or beyond full scale); the WAV file holds them clamped";
    return report;
}

juce::Result RenderResult::writeMidiLog(const juce::File& file) const
{
    juce::String text;
    for (const auto& event : midiOut)
        text << juce::String(event.samplePosition) << " "
             << juce::String::toHexString(event.message.getRawData(), event.message.getRawDataSize()) << "\n";
    // A note-on at sample 480 reads "480 90 3c 64"; the explicit "\n" keeps line endings the same
    // on every platform.
    return file.replaceWithText(text, false, false, "\n")
               ? juce::Result::ok()
               : juce::Result::fail("cannot write MIDI-out log " + file.getFullPathName());
}
