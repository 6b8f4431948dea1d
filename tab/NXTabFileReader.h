#pragma once
// Turns the bytes of a Guitar Pro file into a song: picks the reader by extension ("gpx") or magic, or by the
// version block of a version 3-5 file, and runs it. Runs on the loading thread; the song it returns is
// complete and owned by the caller.

#include "tab/NXGP3Reader.h"
#include <memory>

class NXTabFileReader
{
public:
    /** Larger files are refused before they are read: no tab comes near it. */
    static constexpr int64_t maxFileBytes = 64 * 1024 * 1024;

    struct Result
    {
        std::unique_ptr<NXTabSong> song; // null when the file is refused
        juce::String error;              // why, when it is refused
        juce::String version;            // the version text handed to the reader, or the container magic
    };

    static Result readFile(const juce::File& file);
    /** extension: the text after the last "." of the path; "gpx", or the container magic in any file,
        selects the version 6 container. */
    static Result readBytes(const juce::String& extension, const uint8_t* bytes, size_t size);

    /** The reader for a 31-byte version block, or null when no version matches. */
    static std::unique_ptr<NXGP3Reader> makeReader(const uint8_t* block, size_t size);
};
