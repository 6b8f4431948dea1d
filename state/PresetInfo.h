#pragma once
// The preset kinds and the record of one listed preset file. Values, any thread.

#include <cstdint>
#include <juce_core/juce_core.h>

/** The kinds of user files that live in a preset folder of their own. */
enum PresetType : int32_t
{
    PresetGlobal = 0,
    PresetFXComp = 1,
    PresetFXEcho = 2,
    PresetFXEQ = 3,
    PresetFXReverb = 4,
    /** The whole effects chain: no folder and no manager. */
    PresetFXChain = 5,
    PresetTune = 6,
    PresetChord = 7,
    PresetPattern = 8,
    PresetRiff = 9,
    PresetAmp = 10
};

/** What a listing shows of one preset file: its name and path and the attributes of its root. */
struct PresetInfo
{
    juce::String name;
    juce::String path;
    juce::String author;
    juce::String category;
    juce::String key;
    juce::String quantize;
    juce::String timeSignature;
    juce::String type;
    juce::String chord;
    juce::String dist;
    juce::String lib;
    int32_t measures = 0;
    int32_t bpm = 0;
    /** Milliseconds since 1 January 1970 (UTC); 0 when the file does not exist. */
    int64_t modificationTime = 0;
    float rating = 0.0f;
    /** The file was read as XML with a root element; only usable records are listed. */
    bool usable = false;
};
