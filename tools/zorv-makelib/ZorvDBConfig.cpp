/*
 * Turns a library's configuration into an XML tree and stores it as encoded text. Writing runs
 * from toXml, whose helpers each append one child to the list element they are given, through
 * serialisation and encode to the file. Decoding undoes only the text step: it returns the XML as
 * a string and leaves the parsing to its caller.
 */
#include "ZorvDBConfig.h"

namespace
{
juce::String text(const std::string& s)
{
    return juce::String::fromUTF8(s.c_str());
}

// XmlElement has int and double setters but none for 64 bits, so positions go in as decimal text:
// 3000000000 would not fit an int.
juce::String number(int64_t value)
{
    return juce::String(value);
}

void addGroup(juce::XmlElement& parent, const ZorvGroupConfig& g)
{
    // The parent owns the new child; the pointer is only borrowed to fill it in.
    auto* e = parent.createNewChildElement("GroupConfig");
    e->setAttribute("GroupID", g.id);
    e->setAttribute("Name", text(g.name));
    e->setAttribute("Attack", g.attack);
    e->setAttribute("Decay", g.decay);
    e->setAttribute("Sustain", g.sustain);
    e->setAttribute("Release", g.release);
}

void addZone(juce::XmlElement& parent, const ZorvZoneConfig& z)
{
    auto* e = parent.createNewChildElement("CycleConfig");
    e->setAttribute("CycleGroupID", z.cycleGroupId);
    e->setAttribute("OwnerGroupID", z.ownerGroupId);
    e->setAttribute("NoteRangeL", z.noteLow);
    e->setAttribute("NoteRangeR", z.noteHigh);
    e->setAttribute("VelBottom", z.velBottom);
    e->setAttribute("VelTop", z.velTop);
    e->setAttribute("VelLayer", z.velLayer);
}

// Attributes in the order the loader reads them.
void addSample(juce::XmlElement& parent, const ZorvSampleConfig& s)
{
    auto* e = parent.createNewChildElement("SampleConfig");
    e->setAttribute("SampleID", s.sampleId);
    e->setAttribute("GroupName", text(s.groupName));
    e->setAttribute("RootNote", s.rootNote);
    e->setAttribute("NoteRangeLeft", s.noteLow);
    e->setAttribute("NoteRangeRight", s.noteHigh);
    e->setAttribute("VelBottom", s.velBottom);
    e->setAttribute("VelTop", s.velTop);
    e->setAttribute("VelLayer", s.velLayer);
    e->setAttribute("StartSamplePos", number(s.startPos));
    e->setAttribute("EndSamplePos", number(s.endPos));
    e->setAttribute("UseLoop", s.useLoop);
    e->setAttribute("LoopStartPos", number(s.loopStart));
    e->setAttribute("LoopEndPos", number(s.loopEnd));
    e->setAttribute("CueStartPos", number(s.cueStart));
    e->setAttribute("Tune", s.tune);
    e->setAttribute("Gain", s.gain);
    e->setAttribute("UseCue", s.useCue);
    e->setAttribute("CueOffset", number(s.cueOffset));
    e->setAttribute("CueNumFrames", number(s.cueNumFrames));
    e->setAttribute("CycleGroupID", s.cycleGroupId);
    e->setAttribute("Cycle", s.cycle);
    // The spelling of this key is part of the file format: a reader finds the value only under
    // exactly the same name.
    e->setAttribute("IsDounblingEnabled", s.doubling);
    e->setAttribute("IsTuningEnabled", s.tuning);
    e->setAttribute("CompactFileName", text(s.compactFileName));
    e->setAttribute("Offset", number(s.offset));
}
} // namespace

std::unique_ptr<juce::XmlElement> ZorvDBConfig::toXml() const
{
    auto root = std::make_unique<juce::XmlElement>("DBConfigs");
    root->setAttribute("DBName", text(dbName));
    auto* compact = root->createNewChildElement("CompactConfigs");
    // Numbering starts at 1: two files give CompactFileName1 and CompactFileName2. No count is
    // written, and an empty list leaves the element without attributes.
    for (size_t i = 0; i < compactFiles.size(); ++i)
        compact->setAttribute("CompactFileName" + juce::String(static_cast<int>(i + 1)), text(compactFiles[i]));
    auto* groupList = root->createNewChildElement("GroupConfigs");
    for (const auto& g : groups)
        addGroup(*groupList, g);
    auto* zoneList = root->createNewChildElement("CycleConfigs");
    for (const auto& z : zones)
        addZone(*zoneList, z);
    auto* sampleList = root->createNewChildElement("SampleConfigs");
    for (const auto& s : samples)
        addSample(*sampleList, s);
    return root;
}

bool ZorvDBConfig::writeTo(const juce::File& file) const
{
    // One line per element, unwrapped, keeps the file small and still readable when decoded.
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 1 << 20;
    format.newLineChars = "\n";
    // The two false flags choose UTF-8 without a byte order mark, and nullptr leaves line endings
    // alone. JUCE writes a temporary file first, so a failed write keeps the previous one.
    return file.replaceWithText(encode(toXml()->toString(format)), false, false, nullptr);
}

juce::String ZorvDBConfig::encode(const juce::String& xmlText)
{
    // The byte count leaves out the terminating null, so the null is not encoded.
    const juce::MemoryBlock bytes(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    // JUCE's own variant, not standard Base64: the size in decimal and a dot come before the
    // characters, so other decoders cannot read it.
    return bytes.toBase64Encoding();
}

juce::String ZorvDBConfig::decode(const juce::String& fileText)
{
    juce::MemoryBlock bytes;
    // Text that is not in this form gives an empty string.
    if (!bytes.fromBase64Encoding(fileText))
        return {};
    // The block has no terminating null, hence the explicit length.
    return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), static_cast<int>(bytes.getSize()));
}

// "Bass" gives "Bass_DBConfig.cf".
juce::String ZorvDBConfig::fileNameFor(const std::string& setName)
{
    return text(setName) + "_DBConfig.cf";
}
