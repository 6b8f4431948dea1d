#pragma once
// A library written by the library generator into a temporary folder, read back the way the product
// reads it. Removed with the object.

#include "TestEnvironment.h"
#include "ZorvDBConfig.h"
#include "ZorvLibraryMaker.h"
#include "engine/NXDBFile.h"
#include "engine/NXPackedWavFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace zorvtest
{
/** The configuration decoded, every sample found in its packed file by the reader. */
class GeneratedLibrary
{
public:
    explicit GeneratedLibrary(const ZorvMakeOptions& options)
    {
        folder = zorvtest::freshTempFolder("zorv-lib");
        reports = ZorvLibraryMaker::make(folder, options);
    }
    ~GeneratedLibrary() { folder.deleteRecursively(); }

    std::unique_ptr<juce::XmlElement> config(const std::string& setName) const
    {
        const auto text = folder.getChildFile(ZorvDBConfig::fileNameFor(setName)).loadFileAsString();
        return juce::parseXML(ZorvDBConfig::decode(text));
    }

    NXDBFile& packedFile(const juce::String& name)
    {
        auto& file = files[name];
        if (file == nullptr)
            file = std::make_unique<NXDBFile>("DB", name.toStdString(), folder.getFullPathName().toStdString());
        return *file;
    }

    /** Reads count frames of a sample from start (through its loop when it has one). */
    std::vector<float> read(const juce::XmlElement& sample, uint64_t start, uint64_t count, int& channels)
    {
        NXPackedWavFile reader;
        EXPECT_TRUE(
            reader.readHeader(&packedFile(sample.getStringAttribute("CompactFileName")),
                              sample.getStringAttribute("Offset").getLargeIntValue(),
                              static_cast<uint64_t>(sample.getStringAttribute("CueOffset").getLargeIntValue())));
        channels = reader.getNumChannels();
        std::vector<float> dst(count * static_cast<size_t>(std::max(channels, 1)));
        if (!reader.isValid() || !reader.getFile()->acquire())
            return {};
        reader.readFrames(dst.data(), start, count, sample.getIntAttribute("UseLoop"),
                          sample.getIntAttribute("LoopStartPos"), sample.getIntAttribute("LoopEndPos"));
        reader.getFile()->release();
        return dst;
    }

    juce::File folder;
    std::vector<ZorvSetReport> reports;
    std::map<juce::String, std::unique_ptr<NXDBFile>> files;
};

} // namespace zorvtest
