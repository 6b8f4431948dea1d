#pragma once
// Small sample sets written in the library's own formats (configuration file with the base-64
// database XML, packed files of 32-byte headers and PCM), for tests that need exact control over
// every field, including damaged ones.

#include <juce_core/juce_core.h>
#include <memory>
#include <string>

namespace zorvtest
{
struct SampleSetSpec
{
    std::string name = "ZORVNk";
    int groups = 2; // group ids firstGroup, firstGroup + 1, ...
    int firstGroup = 6;
    int notes = 3; // zones start at notes firstNote, firstNote + noteStep, ...
    int layers = 2;
    int cycles = 2;
    int frames = 1000;
    int channels = 1;
    int bytesPerSample = 2;
    int cueOffset = 0;
    bool looped = false;
    int cueStart = 0;
    int firstNote = 40;
    int noteStep = 1;

    int sampleCount() const { return groups * notes * layers * cycles; }
    size_t memoryBytes() const
    {
        return static_cast<size_t>(sampleCount()) * static_cast<size_t>(frames * channels) * 4;
    }
};

/** The PCM value (as the reader converts it) of frame f, channel c of the n-th sample of a set. */
float fixtureValue(int sampleIndex, int frame, int channel);

/** The process's resident size in bytes. */
size_t residentBytes();

class SampleSetFixture
{
public:
    /** A fresh library folder, named by the settings file "inst" as InstDir. */
    SampleSetFixture();
    ~SampleSetFixture();

    /** Names the library folder as InstDir in the settings file "inst". */
    void writeLibrarySettings() const;

    /** The database XML of a set whose packed file is spec.name + ".pack". */
    static std::unique_ptr<juce::XmlElement> makeXml(const SampleSetSpec& spec);
    /** The packed file bytes of a set, samples in database order, each sample's header at
        headerOffset(spec, n). */
    static juce::MemoryBlock makePackedFile(const SampleSetSpec& spec);
    static int64_t headerOffset(const SampleSetSpec& spec, int sampleIndex);

    /** Writes the packed file and the configuration file of a set; returns the configuration file. */
    juce::File writeSet(const SampleSetSpec& spec) const;
    /** Writes a configuration file carrying xmlText. */
    juce::File writeConfig(const std::string& setName, const juce::String& xmlText) const;
    /** Writes a configuration file with exactly this content. */
    juce::File writeRawConfig(const std::string& setName, const juce::String& content) const;

    juce::File configFile(const std::string& setName) const;
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
};
} // namespace zorvtest
