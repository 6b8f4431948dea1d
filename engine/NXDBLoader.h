#pragma once
// Reads one sample database: decodes the set's configuration file, parses the database XML it
// carries, builds the groups, zones, samples and packed-file records, checks every packed sample's
// header and loads the sample data (whole samples, or preloaded heads for streaming).
//
// Threads: the loading thread, inside the sample pool's load lock; blocks on file reads.
// Owns what it built until the pool takes it over: a failed load leaves nothing behind.
// Every count and size read from the files is capped before anything is allocated for it.

#include "base/NXSafeXml.h"
#include "engine/NXDBFile.h"
#include "engine/NXGroup.h"
#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <string>
#include <vector>

class NXDBLoader
{
public:
    /** Load results; a sum of them is what the loading thread reports. */
    enum Code
    {
        loaded = 0,
        xmlNotWritten = 1,    // the decoded XML could not be written next to the product's files
        sectionMissing = 2,   // CompactConfigs, GroupConfigs, CycleConfigs or SampleConfigs is missing
        zoneWithoutGroup = 3, // a zone names no group of the database
        notADatabase = 4,     // not decodable, not UTF-8, not XML, or its root is not DBConfigs
        sampleUnreadable = 5, // a sample names no group, zone or listed packed file, or its header is bad
        nameMissing = 6,      // DBName is empty or is not the set's name
        configMissing = 7,    // the configuration file does not exist
        cancelled = 8         // the caller stopped the load (its instance is being destroyed)
    };

    struct Settings
    {
        std::string setName;
        std::string libraryFolder; // where the packed files lie
        juce::File scratchFolder;  // where the decoded XML lies while it is parsed
        int headLength = 0;        // frames preloaded per streaming sample
        bool streaming = false;
        bool purge = false;              // streaming samples get no preloaded head
        std::function<bool()> cancelled; // asked between steps and samples, from several threads; true stops the load
    };

    explicit NXDBLoader(Settings settings);

    /** Loads the database of a configuration file; loaded or one of the error codes. */
    int load(const juce::File& configFile);

    /** After a failed load: the file at fault (the configuration file, or the packed sample file
        whose sample could not be read), for the message that tells the user which file to replace. */
    const juce::String& getProblemFile() const noexcept { return problemFile; }

    /** Bytes of sample data the load holds (counted in the pool's memory figure). */
    size_t getDataBytes() const noexcept { return dataBytes; }

    std::vector<std::unique_ptr<NXGroup>> groups;
    std::vector<std::unique_ptr<NXDBFile>> files;
    std::unique_ptr<NXSampleMemory> memory; // the data of every sample of the set

    /** The largest configuration file accepted: base-64 text of the largest database XML. */
    static constexpr juce::int64 maxConfigBytes = static_cast<juce::int64>(NXSafeXml::maxDocumentBytes / 3 * 4 + 64);

private:
    struct PendingSample
    {
        NXSample* sample;
        NXDBFile* file;
        int64_t offset;
        const NXSample* copyOf = nullptr; // an earlier sample that reads exactly the same frames
    };

    int decode(const juce::File& configFile, juce::MemoryBlock& xml) const;
    int writeDecoded(const juce::MemoryBlock& xml, const juce::File& target) const;
    int parse(const juce::XmlElement& root);
    void addFiles(const juce::XmlElement& compact);
    void addGroups(const juce::XmlElement& section);
    bool addZones(const juce::XmlElement& section);
    bool addSamples(const juce::XmlElement& section, std::vector<PendingSample>& pending);
    bool readSamples(std::vector<PendingSample>& pending);
    bool checkHeader(const PendingSample& entry);
    bool readData(const std::vector<PendingSample>& pending);
    static void findCopies(std::vector<PendingSample>& pending);
    bool isCancelled() const { return settings.cancelled && settings.cancelled(); }
    juce::String problemFile;

    static constexpr size_t maxWorkers = 4;
    static constexpr size_t samplesPerWorker = 64;
    NXGroup* findGroup(int id) const noexcept;
    NXGroup* findGroup(const std::string& name) const noexcept;
    NXDBFile* findFile(const std::string& name) const noexcept;

    Settings settings;
    std::string dbName;
    size_t dataBytes = 0;
};
