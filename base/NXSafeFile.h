#pragma once
// Writing a user's file so that a failed or interrupted save never costs the file that was there.
// The new content goes to a temporary file beside the target, which is checked (written in full,
// the size it must have) before it replaces the target by a rename. A save killed half-way leaves
// only the temporary file: its name starts with a dot and ends in temporaryExtension, so no listing
// shows it, and the next scan of its folder deletes it.
// Any thread but the audio thread: these functions block on the disk.

#include <juce_core/juce_core.h>

namespace NXSafeFile
{
/** The extension of every temporary file a save writes. */
inline constexpr const char* temporaryExtension = ".zorvpart";

/** Writes the bytes over the target through a checked temporary file; why it failed otherwise. */
juce::Result replaceWithData(const juce::File& target, const void* data, size_t numBytes);

/** As replaceWithData, with the document written as UTF-8 text. */
juce::Result replaceWithXml(const juce::File& target, const juce::XmlElement& document);

/** Whether the file is a temporary file of a save. */
bool isTemporary(const juce::File& file);

/** Deletes the temporary files that interrupted saves left directly in the folder. */
void removeLeftovers(const juce::File& folder);

/** Whether a name read from a file, a state or the editor names one file in the folder it is joined to
    and nothing else: no separator, no name of dots, and nothing the framework would take as a path of
    its own (a leading "~" is someone's home folder to juce::File::getChildFile). */
bool isPlainFileName(const juce::String& name);
} // namespace NXSafeFile
