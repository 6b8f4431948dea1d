#pragma once
// The strum pattern file (".strumseq"): a pattern's author, category, time signature, grid, tempo
// and its note events. The same "Pattern" element sits inside the plug-in state, once per slot.
//
// Files come from users and presets: reading checks the whole document first and reports what is
// wrong, so that a damaged pattern changes nothing. Pure functions on values, any thread.

#include "music/NXSEQPattern.h"
#include <memory>

namespace NXPatternFile
{
inline constexpr const char* extension = ".strumseq";
/** Far more events than the grid holds (fourteen rows of sixteen steps): a file beyond it is not a pattern. */
inline constexpr int maxEvents = 4096;
/** Largest pattern file we read. */
inline constexpr size_t maxFileBytes = 1024 * 1024;

/** The "Pattern" element of a pattern. */
std::unique_ptr<juce::XmlElement> create(const NXSEQPattern& pattern);

/** Reads a "Pattern" element (its tag is not compared) into the author, category, time signature,
    quantize, tempo and events of a pattern; its folder, name and saved flag stay. Fails, naming the
    fault and changing nothing, for a document that no pattern would write. */
juce::Result read(const juce::XmlElement& element, NXSEQPattern& pattern);
} // namespace NXPatternFile
