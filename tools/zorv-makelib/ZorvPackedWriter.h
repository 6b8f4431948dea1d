#pragma once
// Writes packed samples (32-byte header + interleaved little-endian PCM) into a set's packed files,
// starting a new file when the current one would pass a size limit.
// Used by zorv-makelib and by tests that need packed samples of their own.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** One sample's audio as it goes into a packed file. */
struct ZorvPcm
{
    int channels = 1;
    int bytesPerSample = 2;     // 2 or 3
    uint64_t cueFrames = 0;     // leading frames that the database's CueOffset skips
    std::vector<float> samples; // interleaved, cue frames included, -1 .. 1

    uint64_t getNumFrames() const { return samples.size() / static_cast<size_t>(channels); }
};

class ZorvPackedWriter
{
public:
    struct Location
    {
        std::string fileName;
        int64_t offset = 0;
    };

    /** Files are named setName + "_" + number + ".pack" inside folder. */
    ZorvPackedWriter(juce::File folder, std::string setName, int64_t maxFileBytes);

    /** Appends one packed sample; an empty file name in the result means the write failed. */
    Location write(const ZorvPcm& pcm);
    /** Puts everything written so far on disk. */
    void flush();

    const std::vector<std::string>& getFileNames() const noexcept { return fileNames; }
    int64_t getTotalBytes() const noexcept { return totalBytes; }

    /** Header and PCM of one packed sample, as the file holds it. */
    static std::vector<unsigned char> encode(const ZorvPcm& pcm);

private:
    bool startFile();

    juce::File folder;
    std::string setName;
    int64_t maxFileBytes;
    std::vector<std::string> fileNames;
    std::unique_ptr<juce::FileOutputStream> stream;
    int64_t fileBytes = 0;
    int64_t totalBytes = 0;
};
