#pragma once
// A strum pattern: grid rows (key-switch or single-string notes) held over ranges of steps, with
// the pattern's own time signature, grid and tempo. Plain values, copied freely; the parameter
// list holds eight of them and the strum sequencer plays one through a pointer.

#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

struct NXSEQNote
{
    /** MIDI note of the grid row the event sits on. */
    int32_t note = 0;
    /** 1..127 when made by the grid; files may carry anything. */
    int32_t velocity = 0;
    /** First and last step, from 0, both inclusive. */
    int32_t firstStep = 0;
    int32_t lastStep = 0;

    bool operator==(const NXSEQNote& other) const noexcept
    {
        return note == other.note && velocity == other.velocity && firstStep == other.firstStep &&
               lastStep == other.lastStep;
    }
};

struct NXSEQPattern
{
    /** Folder of the pattern file, without a trailing separator. */
    juce::String folder;
    /** File name without extension. */
    juce::String name;
    /** The pattern equals its file. */
    bool saved = true;
    juce::String author = "Norvox";
    /** Index into CATEGORIES. */
    int32_t category = 0;
    /** Index into TIME_SIGNATURES; patterns use 0..5. */
    int32_t timeSignature = 2;
    /** Index into QUANTIZES. */
    int32_t quantize = 2;
    /** The pattern's own tempo in beats per minute. */
    int32_t bpm = 120;
    /** Events in file order. */
    std::vector<NXSEQNote> notes;

    /** The pattern file: folder, name and ".strumseq". */
    juce::File getFile() const { return juce::File(folder).getChildFile(name + ".strumseq"); }
};
