#include "tools/zorv-render/RenderResult.h"
#include <juce_audio_formats/juce_audio_formats.h>

juce::Result RenderResult::writeWav(const juce::File& file, double sampleRate) const
{
    const auto fail = [&file] { return juce::Result::fail("cannot write WAV file " + file.getFullPathName()); };
    juce::TemporaryFile temp(file);
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temp.getFile());
        if (!stream->openedOk())
            return fail();
        std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
            stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 24, {}, 0));
        if (writer == nullptr)
            return fail();
        stream.release(); // the writer owns the stream now
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
            return fail();
    }
    return temp.overwriteTargetFileWithTemporary() ? juce::Result::ok() : fail();
}

juce::Result RenderResult::writeMidiLog(const juce::File& file) const
{
    juce::String text;
    for (const auto& event : midiOut)
        text << juce::String(event.samplePosition) << " "
             << juce::String::toHexString(event.message.getRawData(), event.message.getRawDataSize()) << "\n";
    return file.replaceWithText(text, false, false, "\n")
               ? juce::Result::ok()
               : juce::Result::fail("cannot write MIDI-out log " + file.getFullPathName());
}
