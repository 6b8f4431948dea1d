/*
 * Loads one sample database: the encoded configuration is decoded, written to a scratch file and
 * parsed back, then turned into groups, zones and samples whose audio is read into a single memory
 * block. load runs the stages and parse builds the tree; its order matters, because zones look up
 * groups, and samples look up both zones and files. A failed or cancelled stage is reported as a
 * code, and load then drops whatever was built. Samples wait in a pending list for readSamples,
 * which marks them valid once the whole set has succeeded.
 */
#include "engine/NXDBLoader.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>

namespace
{
/** More cycles than any zone holds; a larger number in a database is damage, not a cycle. */
constexpr int maxCycle = 1 << 16;

const juce::XmlElement* findSection(const juce::XmlElement& root, const char* tag)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase(tag))
            return child;
    return nullptr;
}

int64_t int64Attribute(const juce::XmlElement& entry, const char* name)
{
    // Read as text because positions may exceed the 32 bits of getIntAttribute; a missing
    // attribute becomes 0.
    return entry.getStringAttribute(name).getLargeIntValue();
}

bool isTuningGroup(int id)
{
    return (id >= 7 && id <= 18) || (id >= 25 && id <= 36) || (id >= 83 && id <= 88);
}

/** The byte count in front of the base-64 text: digits only, within the cap; 0 when it is not. */
size_t declaredSize(const char* text, size_t length, const char** dot)
{
    *dot = length > 0 ? static_cast<const char*>(std::memchr(text, '.', length)) : nullptr;
    // At most nine digits are taken, so the sum below stays under 1,000,000,000 and cannot
    // overflow. Text that starts with the dot has no count and is refused.
    if (*dot == nullptr || *dot == text || *dot - text > 9)
        return 0;
    size_t size = 0;
    for (const char* c = text; c < *dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return 0;
        size = size * 10 + static_cast<size_t>(*c - '0');
    }
    return size <= NXSafeXml::maxDocumentBytes ? size : 0;
}

/** The framework's base-64 text after its dot (its own alphabet, six bits a character, least
    significant bit first; characters outside the alphabet's range are skipped) into size bytes, as
    MemoryBlock::fromBase64Encoding decodes it, without its bit-by-bit writes and the copy of the
    whole text into a string: these cost a tenth of a second of every load. */
void decodeBase64(const char* text, const char* end, size_t size, juce::MemoryBlock& bytes)
{
    static const auto values = []
    {
        // A character's value is its place here: '.' is 0, 'A' is 1, '0' is 53 and '+' is 63.
        constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
        std::array<unsigned char, 128> table {};
        for (unsigned char v = 0; v < 64; ++v)
            table[static_cast<size_t>(alphabet[v])] = v;
        return table;
    }();
    // Cleared first, so a text that ends early leaves zeros behind its last byte.
    bytes.setSize(size, true);
    auto* out = static_cast<unsigned char*>(bytes.getData());
    uint32_t bits = 0;
    int held = 0;
    size_t written = 0;
    for (const char* c = text; c < end && written < size; ++c)
    {
        // Keeps the table index between 43 and 122, inside the 128 entries, also where char is
        // signed. A character in this range that the alphabet lacks, such as ',', counts as 0.
        if (*c < '+' || *c > 'z')
            continue;
        // For "AB" the values 1 and 2 give 1 + 2 * 64 = 129 with 12 bits held: the byte 129 goes
        // out and 4 bits stay. No more than 12 bits are held at a time.
        bits |= static_cast<uint32_t>(values[static_cast<size_t>(*c)]) << held;
        held += 6;
        if (held >= 8)
        {
            out[written++] = static_cast<unsigned char>(bits);
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0 && written < size)
        out[written] = static_cast<unsigned char>(bits);
}

bool isAsciiText(const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    return std::all_of(bytes, bytes + block.getSize(), [](unsigned char b) { return b != 0 && b < 0x80; });
}
} // namespace

NXDBLoader::NXDBLoader(Settings loadSettings) : settings(std::move(loadSettings)) {}

int NXDBLoader::decode(const juce::File& configFile, juce::MemoryBlock& xml) const
{
    // The byte count in front of the text is checked here: the framework's decoder would allocate
    // whatever it says.
    juce::MemoryBlock text;
    // The size is tested before the file is read, so an oversized one is not loaded into memory.
    if (configFile.getSize() > maxConfigBytes || !configFile.loadFileAsData(text) || !isAsciiText(text))
        return notADatabase;
    const char* dot = nullptr;
    const auto* chars = static_cast<const char*>(text.getData());
    const size_t size = declaredSize(chars, text.getSize(), &dot);
    if (size == 0)
        return notADatabase;
    decodeBase64(dot + 1, chars + text.getSize(), size, xml);
    return NXSafeXml::isAcceptable(xml.getData(), xml.getSize()) ? int { loaded } : int { notADatabase };
}

int NXDBLoader::writeDecoded(const juce::MemoryBlock& xml, const juce::File& target) const
{
    settings.scratchFolder.createDirectory();
    // The decoded bytes carry no terminator: the text is built from their count.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(xml.getData()), static_cast<int>(xml.getSize()));
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    if (auto stream = temporary.getFile().createOutputStream())
    {
        stream->writeText(text, false, false, "\r\n");
        // The stream has to be closed, and with it flushed, before the temporary file takes the
        // target's place.
        stream.reset();
        temporary.overwriteTargetFileWithTemporary();
    }
    return target.existsAsFile() ? loaded : xmlNotWritten;
}

int NXDBLoader::load(const juce::File& configFile)
{
    // Names the configuration file while it is the one being examined. Cleared after decoding, it
    // lets readSamples name a packed file instead; if a later stage fails without naming one, the
    // configuration file is put back.
    problemFile = configFile.getFullPathName();
    if (!configFile.existsAsFile())
        return configMissing;
    juce::MemoryBlock xml;
    int code = decode(configFile, xml);
    if (code != loaded)
        return code;
    problemFile.clear();
    if (isCancelled())
        return cancelled;

    const auto target = settings.scratchFolder.getChildFile(configFile.getFileNameWithoutExtension() + ".xml");
    code = writeDecoded(xml, target);
    if (code == loaded)
    {
        const auto root = NXSafeXml::parseFile(target);
        code = root != nullptr && root->hasTagName("DBConfigs") ? parse(*root) : notADatabase;
    }
    if (target.existsAsFile())
        target.deleteFile();
    if (code != loaded)
    {
        if (problemFile.isEmpty() && code != cancelled)
            problemFile = configFile.getFullPathName();
        // Groups go first: their samples refer to the files and the memory block released after
        // them.
        groups.clear();
        files.clear();
        memory.reset();
        dataBytes = 0;
    }
    return code;
}

int NXDBLoader::parse(const juce::XmlElement& root)
{
    dbName = root.getStringAttribute("DBName").toStdString();
    // Groups and packed files are found again by the set's name when it is removed.
    if (dbName.empty() || dbName != settings.setName)
        return nameMissing;
    const auto* compact = findSection(root, "CompactConfigs");
    const auto* groupSection = findSection(root, "GroupConfigs");
    const auto* zoneSection = findSection(root, "CycleConfigs");
    const auto* sampleSection = findSection(root, "SampleConfigs");
    if (compact == nullptr || groupSection == nullptr || zoneSection == nullptr || sampleSection == nullptr)
        return sectionMissing;

    // A settings value that is no folder ("KeyNotFound", a relative name) must not open files
    // relative to wherever the host runs.
    if (!juce::File::isAbsolutePath(juce::String::fromUTF8(settings.libraryFolder.c_str())))
        return sampleUnreadable;
    addFiles(*compact);
    addGroups(*groupSection);
    if (!addZones(*zoneSection))
        return zoneWithoutGroup;
    std::vector<PendingSample> pending;
    if (!addSamples(*sampleSection, pending))
        return sampleUnreadable;
    if (isCancelled())
        return cancelled;
    // readSamples returns false for a cancel as well as for a failure, so the cancel is asked for
    // again to choose the code.
    if (!readSamples(pending))
        return isCancelled() ? cancelled : sampleUnreadable;
    return loaded;
}

void NXDBLoader::addFiles(const juce::XmlElement& compact)
{
    // The attribute count is an upper bound for the numbered names: three attributes try
    // CompactFileName1 to CompactFileName3. A number without a name yields an entry with an empty
    // name, which NXDBFile refuses to open.
    const int count = compact.getNumAttributes();
    for (int i = 1; i <= count; ++i)
        files.push_back(std::make_unique<NXDBFile>(
            dbName, compact.getStringAttribute("CompactFileName" + juce::String(i)).toStdString(),
            settings.libraryFolder));
}

void NXDBLoader::addGroups(const juce::XmlElement& section)
{
    for (auto* entry : section.getChildIterator())
    {
        auto group = std::make_unique<NXGroup>();
        group->id = entry->getIntAttribute("GroupID");
        group->name = entry->getStringAttribute("Name").toStdString();
        group->dbName = dbName;
        group->setEnvelope(entry->getDoubleAttribute("Attack"), entry->getDoubleAttribute("Decay"),
                           entry->getDoubleAttribute("Sustain"), entry->getDoubleAttribute("Release"));
        groups.push_back(std::move(group));
    }
}

bool NXDBLoader::addZones(const juce::XmlElement& section)
{
    for (auto* entry : section.getChildIterator())
    {
        NXGroup* owner = findGroup(entry->getIntAttribute("OwnerGroupID"));
        if (owner == nullptr)
            return false;
        auto zone = std::make_unique<NXZone>();
        zone->cycleGroupID = entry->getIntAttribute("CycleGroupID");
        zone->noteLow = entry->getIntAttribute("NoteRangeL");
        zone->noteHigh = entry->getIntAttribute("NoteRangeR");
        zone->velLow = entry->getIntAttribute("VelBottom");
        zone->velHigh = entry->getIntAttribute("VelTop");
        zone->velLayer = entry->getIntAttribute("VelLayer");
        owner->addZone(std::move(zone));
    }
    return true;
}

bool NXDBLoader::addSamples(const juce::XmlElement& section, std::vector<PendingSample>& pending)
{
    for (auto* entry : section.getChildIterator())
    {
        NXGroup* group = findGroup(entry->getStringAttribute("GroupName").toStdString());
        NXZone* zone = group != nullptr ? group->findZone(entry->getIntAttribute("CycleGroupID")) : nullptr;
        NXDBFile* file = findFile(entry->getStringAttribute("CompactFileName").toStdString());
        if (zone == nullptr || file == nullptr)
            return false;

        auto sample = std::make_unique<NXSample>();
        NXSample& s = *sample;
        s.sampleID = entry->getIntAttribute("SampleID");
        s.groupName = group->name;
        s.groupID = group->id;
        s.rootNote = entry->getIntAttribute("RootNote");
        s.noteLow = entry->getIntAttribute("NoteRangeLeft");
        s.noteHigh = entry->getIntAttribute("NoteRangeRight");
        s.velLow = entry->getIntAttribute("VelBottom");
        s.velHigh = entry->getIntAttribute("VelTop");
        s.velLayer = entry->getIntAttribute("VelLayer");
        s.start = int64Attribute(*entry, "StartSamplePos");
        s.end = int64Attribute(*entry, "EndSamplePos");
        s.useLoop = entry->getIntAttribute("UseLoop");
        s.loopStart = int64Attribute(*entry, "LoopStartPos");
        s.loopEnd = int64Attribute(*entry, "LoopEndPos");
        s.cueStart = int64Attribute(*entry, "CueStartPos");
        s.tune = entry->getIntAttribute("Tune");
        s.gain = static_cast<float>(entry->getDoubleAttribute("Gain"));
        s.useCue = entry->getIntAttribute("UseCue");
        s.cueOffset = int64Attribute(*entry, "CueOffset");
        s.cueNumFrames = int64Attribute(*entry, "CueNumFrames");
        // Cycles count from 1 (0: none); a doubling companion plays two cycles on from its voice's.
        const int cycle = entry->getIntAttribute("Cycle");
        // Tested before 1 is taken off: cycle 1 becomes index 0, and 0 becomes -1, which fails the
        // range test that chooseSample makes for an extra layer.
        if (cycle < 0 || cycle > maxCycle)
            return false;
        s.cycle = cycle - 1;
        s.doubling = entry->getIntAttribute("IsDounblingEnabled") != 0;
        s.tuning = entry->getIntAttribute("IsTuningEnabled") != 0 || isTuningGroup(group->id);
        s.dbName = dbName;
        s.streaming = settings.streaming;
        s.headLength = settings.headLength;
        // checkHeader casts the offset to an unsigned type, where a negative value would become a
        // huge one.
        if (s.cueOffset < 0)
            return false;
        // The pointer stays good after the move below, which hands over ownership and leaves the
        // sample where it is. chooseSample uses a cycle as an index into the zone's list, so a
        // zone's entries are expected in cycle order.
        pending.push_back({ sample.get(), file, int64Attribute(*entry, "Offset") });
        zone->samples.push_back(std::move(sample));
    }
    return true;
}

bool NXDBLoader::readSamples(std::vector<PendingSample>& pending)
{
    // In file order: each packed file is read front to back in one pass and opened only once.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingSample& a, const PendingSample& b)
                     { return std::tie(a.file, a.offset) < std::tie(b.file, b.offset); });
    // Held until the end, so that the reads below do not reopen the files. A failed open is not
    // tested here: it shows when the header of a sample in that file cannot be read, and a file
    // that no sample uses does not stop the load.
    for (auto& file : files)
        file->acquire();
    // Failures clear this flag instead of returning, so that the files are still released at the
    // end; release does nothing for one that did not open.
    bool complete = true;
    for (const auto& entry : pending)
        if (!checkHeader(entry))
        {
            problemFile = juce::File(juce::String::fromUTF8(settings.libraryFolder.c_str()))
                              .getChildFile(juce::String::fromUTF8(entry.file->getFileName().c_str()))
                              .getFullPathName();
            complete = false;
            break;
        }
    // Runs after the headers because checkHeader fills in loopEnd, which is part of what is
    // compared.
    findCopies(pending);
    std::vector<PendingSample> originals;
    std::copy_if(pending.begin(), pending.end(), std::back_inserter(originals),
                 [](const PendingSample& entry) { return entry.copyOf == nullptr; });
    if (complete)
    {
        // Copies get no room of their own, so the block is sized from the originals. A sum of 0 is
        // no failure, for instance when the set has no samples.
        size_t floats = 0;
        for (const auto& entry : originals)
            floats += entry.sample->floatsNeeded(settings.purge);
        memory = std::make_unique<NXSampleMemory>(floats);
        complete = floats == 0 || memory->isValid();
    }
    // Pieces are claimed here, on one thread and before reading, so the workers of readData find
    // their memory already assigned.
    complete = complete && std::all_of(originals.begin(), originals.end(),
                                       [this](const PendingSample& entry)
                                       { return entry.sample->claimMemory(*memory, settings.purge); });
    if (complete)
        complete = readData(originals);
    if (complete)
        for (const auto& entry : pending)
            if (entry.copyOf != nullptr)
                entry.sample->shareDataOf(*entry.copyOf);
    if (complete)
        for (const auto& entry : pending)
        {
            entry.sample->valid = true;
            dataBytes += entry.sample->getDataBytes();
        }
    for (auto& file : files)
        file->release();
    return complete;
}

bool NXDBLoader::readData(const std::vector<PendingSample>& pending)
{
    // Converting the packed PCM costs more than reading it: a few threads share the work, each
    // reading one stretch of the files front to back. A cancelled load stops within a sample.
    const size_t workers = std::clamp<size_t>(pending.size() / samplesPerWorker, 1, maxWorkers);
    const auto readSlice = [&](size_t slice)
    {
        // Neighbouring slices share a bound, so no sample is skipped or read twice: ten samples
        // and three workers give 0 to 2, 3 to 5 and 6 to 9.
        for (size_t i = slice * pending.size() / workers; i < (slice + 1) * pending.size() / workers; ++i)
        {
            if (isCancelled())
                return;
            pending[i].sample->readData(settings.purge);
        }
    };
    std::vector<std::thread> helpers;
    // The calling thread takes slice 0 itself, so a small set starts no thread.
    for (size_t slice = 1; slice < workers; ++slice)
        helpers.emplace_back(readSlice, slice);
    readSlice(0);
    // The helpers use this function's locals by reference and must end before it returns,
    // cancelled or not.
    for (auto& helper : helpers)
        helper.join();
    return !isCancelled();
}

void NXDBLoader::findCopies(std::vector<PendingSample>& pending)
{
    // Zones, layers and cycles of a library often play one recording: the samples that read the
    // same frames of it share one copy, read once. Only a preloaded head or a whole sample is
    // shared; a head that streaming makes later (purge) belongs to its own sample.
    using Source = std::tuple<const NXDBFile*, int64_t, int64_t, int64_t, int, int64_t, int64_t, int64_t, int, bool>;
    std::map<Source, const NXSample*> first;
    for (auto& entry : pending)
    {
        const NXSample& s = *entry.sample;
        const Source source { entry.file,  entry.offset, s.cueOffset, s.start,      s.useLoop,
                              s.loopStart, s.loopEnd,    s.cueStart,  s.headLength, s.streaming };
        // emplace keeps the first entry of a key, so copyOf points to an original and not to
        // another copy: of three equal samples, the second and third both share the first one's
        // data.
        const auto found = first.emplace(source, &s);
        if (!found.second)
            entry.copyOf = found.first->second;
    }
}

bool NXDBLoader::checkHeader(const PendingSample& entry)
{
    NXSample& s = *entry.sample;
    if (!s.reader.readHeader(entry.file, entry.offset, static_cast<uint64_t>(s.cueOffset)))
        return false;
    // Ends name the last frame, not the one behind it: 48000 frames give 47999. An end of 0 stands
    // for the last frame, and a loop end of 0 for the sample's end, which therefore has to be
    // settled first.
    const auto lastFrame = static_cast<int64_t>(s.getNumFrames()) - 1;
    if (s.end == 0)
        s.end = lastFrame;
    if (s.loopEnd == 0)
        s.loopEnd = s.end;
    return true;
}

NXGroup* NXDBLoader::findGroup(int id) const noexcept
{
    // Ids are not checked for duplicates when groups are added; the first match wins.
    for (const auto& group : groups)
        if (group->id == id)
            return group.get();
    return nullptr;
}

NXGroup* NXDBLoader::findGroup(const std::string& name) const noexcept
{
    for (const auto& group : groups)
        if (group->name == name)
            return group.get();
    return nullptr;
}

NXDBFile* NXDBLoader::findFile(const std::string& name) const noexcept
{
    // The match is exact, case included, unlike that of findSection.
    for (const auto& file : files)
        if (file->getFileName() == name)
            return file.get();
    return nullptr;
}
