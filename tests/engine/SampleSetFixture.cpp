/*
 * Builds small sample sets whose every PCM value can be computed, and writes them to a temporary
 * library folder. A SampleSetSpec drives both halves of a set: makeXml describes the samples and
 * makePackedFile holds their data. The two agree only because they number samples in the same
 * order and take positions from the same size formula, headerOffset. writeSet stores both under
 * the set's name, while writeConfig and writeRawConfig let a test supply XML or file content of
 * its own. The folder lives as long as the fixture.
 */
#include "SampleSetFixture.h"
#include "TestEnvironment.h"
#include <cstdio>

namespace zorvtest
{
// Takes the second field of Linux's statm, the resident pages, and multiplies it by the page size.
// Where the file is absent or cannot be parsed the result is 0.
size_t residentBytes()
{
    size_t pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<size_t>(juce::SystemStats::getPageSize());
}

// Sample 2, frame 10, channel 1 gives 262 + 70 + 1000 - 30000 = -28668, returned as about -0.875.
// Frames from 0 on stay within -30000 to 29999. Frames before 0 can go lower, as % keeps the sign:
// for sample 0, channel 0 the value fits 16 bits down to frame -395.
float fixtureValue(int sampleIndex, int frame, int channel)
{
    // A 16-bit value, exactly representable in both packed widths.
    const int value = ((sampleIndex * 131 + frame * 7 + channel * 1000) % 60000) - 30000;
    return static_cast<float>(value) / 32768.0f;
}

namespace
{
// Low byte first whatever the host's byte order: 1000 becomes E8 03 followed by zeros.
void appendLittleEndian(juce::MemoryOutputStream& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void appendSample(juce::MemoryOutputStream& out, const SampleSetSpec& spec, int index)
{
    // The header fields take 18 + 1 + 1 + 8 + 4 = 32 bytes, the constant in headerOffset; a change
    // here must be made there too.
    out.write("nxwvPleaseDontHack", 18);
    out.writeByte(static_cast<char>(spec.channels));
    out.writeByte(static_cast<char>(spec.bytesPerSample));
    appendLittleEndian(out, static_cast<uint64_t>(spec.frames + spec.cueOffset), 8);
    out.write("boom", 4);
    // The cue frames come first and count in the stored length, so frame 0 of fixtureValue lies
    // cueOffset frames into the data.
    for (int f = -spec.cueOffset; f < spec.frames; ++f)
        for (int c = 0; c < spec.channels; ++c)
        {
            const auto v = static_cast<int>(fixtureValue(index, f, c) * 32768.0f);
            // Wider samples carry the 16-bit value in their top bytes: -30000 is stored as D0 8A
            // in two bytes and as 00 D0 8A in three. The detour through uint32_t avoids shifting a
            // negative number. bytesPerSample must be at least 2, or the shift count would be
            // negative.
            appendLittleEndian(out, static_cast<uint64_t>(static_cast<uint32_t>(v) << (8 * (spec.bytesPerSample - 2))),
                               spec.bytesPerSample);
        }
}
} // namespace

// Works because all samples of a set have the same size. With the default spec each takes 32 +
// 1000 * 1 * 2 = 2032 bytes, so sample 3 starts at 6096.
int64_t SampleSetFixture::headerOffset(const SampleSetSpec& spec, int sampleIndex)
{
    return static_cast<int64_t>(sampleIndex) *
           (32 + static_cast<int64_t>(spec.frames + spec.cueOffset) * spec.channels * spec.bytesPerSample);
}

std::unique_ptr<juce::XmlElement> SampleSetFixture::makeXml(const SampleSetSpec& spec)
{
    auto root = std::make_unique<juce::XmlElement>("DBConfigs");
    root->setAttribute("DBName", spec.name);
    root->createNewChildElement("CompactConfigs")->setAttribute("CompactFileName1", spec.name + ".pack");
    auto* groups = root->createNewChildElement("GroupConfigs");
    auto* zones = root->createNewChildElement("CycleConfigs");
    auto* samples = root->createNewChildElement("SampleConfigs");
    // Runs on across all the loops and is the sample's number in the packed file, so the nesting
    // order (group, note, layer, cycle) decides which data a sample gets.
    int index = 0;
    for (int g = 0; g < spec.groups; ++g)
    {
        const int id = spec.firstGroup + g;
        auto* group = groups->createNewChildElement("GroupConfig");
        group->setAttribute("GroupID", id);
        group->setAttribute("Name", "Group" + juce::String(id));
        group->setAttribute("Attack", 0.002);
        group->setAttribute("Decay", 0.5);
        group->setAttribute("Sustain", -6.0);
        group->setAttribute("Release", 0.3);
        for (int n = 0; n < spec.notes; ++n)
            for (int l = 0; l < spec.layers; ++l)
            {
                // Unique across the set; samples refer to their zone by it. With the default spec,
                // group 1, note 0, layer 1 gives (1 * 3 + 0) * 2 + 1 = 7, and its samples are 14
                // and 15.
                const int zoneId = (g * spec.notes + n) * spec.layers + l;
                auto* zone = zones->createNewChildElement("CycleConfig");
                zone->setAttribute("CycleGroupID", zoneId);
                zone->setAttribute("OwnerGroupID", id);
                // Both ends are the same note, so with a noteStep above 1 the notes in between
                // have no zone.
                zone->setAttribute("NoteRangeL", spec.firstNote + n * spec.noteStep);
                zone->setAttribute("NoteRangeR", spec.firstNote + n * spec.noteStep);
                // The same full range for every layer: only VelLayer tells the layers of a note
                // apart.
                zone->setAttribute("VelBottom", 1);
                zone->setAttribute("VelTop", 127);
                zone->setAttribute("VelLayer", l);
                for (int c = 0; c < spec.cycles; ++c, ++index)
                {
                    auto* s = samples->createNewChildElement("SampleConfig");
                    s->setAttribute("SampleID", index);
                    s->setAttribute("GroupName", "Group" + juce::String(id));
                    s->setAttribute("RootNote", spec.firstNote + n * spec.noteStep);
                    s->setAttribute("NoteRangeLeft", spec.firstNote + n * spec.noteStep);
                    s->setAttribute("NoteRangeRight", spec.firstNote + n * spec.noteStep);
                    s->setAttribute("VelLayer", l);
                    s->setAttribute("UseLoop", spec.looped ? 1 : 0);
                    s->setAttribute("LoopStartPos", spec.looped ? 500 : 0);
                    s->setAttribute("CueStartPos", spec.cueStart);
                    s->setAttribute("Gain", 1.0);
                    s->setAttribute("CueOffset", spec.cueOffset);
                    s->setAttribute("CycleGroupID", zoneId);
                    // Cycles count from 1, unlike layers and sample numbers.
                    s->setAttribute("Cycle", c + 1);
                    s->setAttribute("CompactFileName", spec.name + ".pack");
                    // Passed as text because XmlElement's numeric attributes are int or double,
                    // while the offset has 64 bits.
                    s->setAttribute("Offset", juce::String(headerOffset(spec, index)));
                }
            }
    }
    return root;
}

juce::MemoryBlock SampleSetFixture::makePackedFile(const SampleSetSpec& spec)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < spec.sampleCount(); ++i)
        appendSample(out, spec, i);
    return out.getMemoryBlock();
}

SampleSetFixture::SampleSetFixture() : folder(juce::File::createTempFile("zorv-library"))
{
    // createTempFile only picks an unused name; the folder itself has to be made before any set is
    // written.
    folder.createDirectory();
    writeLibrarySettings();
}

void SampleSetFixture::writeLibrarySettings() const
{
    juce::StringPairArray keys;
    keys.set("InstDir", folder.getFullPathName());
    writeSettings("inst", keys);
}

SampleSetFixture::~SampleSetFixture()
{
    folder.deleteRecursively();
    removeSettings();
}

juce::File SampleSetFixture::configFile(const std::string& setName) const
{
    return folder.getChildFile(setName + "_DBConfig.cf");
}

juce::File SampleSetFixture::writeRawConfig(const std::string& setName, const juce::String& content) const
{
    auto file = configFile(setName);
    // The nullptr keeps line endings as they are and the flags select UTF-8 without a byte order
    // mark, so damaged content reaches the file as the test wrote it.
    file.replaceWithText(content, false, false, nullptr);
    return file;
}

juce::File SampleSetFixture::writeConfig(const std::string& setName, const juce::String& xmlText) const
{
    const juce::MemoryBlock bytes(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    // This is JUCE's own base-64 form, which begins with the byte count and a dot, not the MIME
    // encoding.
    return writeRawConfig(setName, bytes.toBase64Encoding());
}

juce::File SampleSetFixture::writeSet(const SampleSetSpec& spec) const
{
    const auto packed = makePackedFile(spec);
    folder.getChildFile(spec.name + ".pack").replaceWithData(packed.getData(), packed.getSize());
    return writeConfig(spec.name, makeXml(spec)->toString());
}
} // namespace zorvtest
