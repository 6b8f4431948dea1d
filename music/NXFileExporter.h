#pragma once
#include <juce_audio_basics/juce_audio_basics.h>
#include <string>

/** Something that writes a file the user can drag from the plug-in window into the host. */
class NXFileExporter
{
public:
    virtual ~NXFileExporter() = default;

    /** Writes the export file; returns its full path, or an empty string when there is nothing to export. */
    virtual std::string generateFile() = 0;

    /** Writes a one-track MIDI file "<name>.mid" into the folder of that name in the maker folder
        (created when missing). The name comes from a user's file: it is made a legal file name inside
        that folder, fallbackName when nothing of it remains. An earlier export of that name is
        replaced only once the new one is complete. The path, or "" when the file could not be written. */
    static std::string writeMidiExport(juce::MidiMessageSequence sequence, int ticksPerQuarter,
                                       const juce::String& folderName, const juce::String& name,
                                       const juce::String& fallbackName);
};
