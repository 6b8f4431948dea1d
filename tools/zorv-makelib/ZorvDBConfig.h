#pragma once
// A sample database in the form the sample pool reads: the database XML (root "DBConfigs" with
// "CompactConfigs", "GroupConfigs", "CycleConfigs" and "SampleConfigs") carried in the set's
// configuration file (set name + "_DBConfig.cf") as JUCE MemoryBlock base-64 text: the decimal byte
// count of the XML, ".", then the bytes in JUCE's 6-bit encoding.
// Used by zorv-makelib and by tests that need a database of their own.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ZorvGroupConfig
{
    int id = 0;
    std::string name;
    double attack = 0.001;
    double decay = 1.0;
    double sustain = 0.0;
    double release = 0.25;
};

/** One zone ("cycle group"): a note range and a velocity layer inside a group. */
struct ZorvZoneConfig
{
    int cycleGroupId = 0;
    int ownerGroupId = 0;
    int noteLow = 0;
    int noteHigh = 0;
    int velBottom = 1;
    int velTop = 127;
    int velLayer = 0;
};

struct ZorvSampleConfig
{
    int sampleId = 0;
    std::string groupName;
    int rootNote = 0;
    int noteLow = 0;
    int noteHigh = 0;
    int velBottom = 1;
    int velTop = 127;
    int velLayer = 0;
    int64_t startPos = 0;
    int64_t endPos = 0;
    int useLoop = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = 0;
    int64_t cueStart = 0;
    int tune = 0;
    double gain = 1.0;
    int useCue = 0;
    int64_t cueOffset = 0;
    int64_t cueNumFrames = 0;
    int cycleGroupId = 0;
    int cycle = 1; // counted from 1
    int doubling = 0;
    int tuning = 0;
    std::string compactFileName;
    int64_t offset = 0;
};

struct ZorvDBConfig
{
    std::string dbName;
    std::vector<std::string> compactFiles;
    std::vector<ZorvGroupConfig> groups;
    std::vector<ZorvZoneConfig> zones;
    std::vector<ZorvSampleConfig> samples;

    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Writes the encoded XML to file; false when it could not be written. */
    bool writeTo(const juce::File& file) const;

    /** The configuration file's text for an XML text. */
    static juce::String encode(const juce::String& xmlText);
    /** The XML text carried by a configuration file's text. */
    static juce::String decode(const juce::String& fileText);
    /** The name of a set's configuration file. */
    static juce::String fileNameFor(const std::string& setName);
};
