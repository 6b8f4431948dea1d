#include "tab/NXTabFileReader.h"
#include "tab/NXGP5Reader.h"
#include "tab/NXGPXReader.h"
#include <cstring>
#include <mutex>
#include <string_view>

namespace
{
constexpr size_t versionBlockBytes = 31;
const char* const printableAscii =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

/** Whether v up to and including the last (or first) c (v itself when c does not occur) is the ASCII
    text expected. On v's UTF-8 bytes: a prefix of them is an ASCII text exactly when the same prefix of
    its characters is. */
bool upToIs(std::string_view v, char c, bool last, std::string_view expected)
{
    const auto at = last ? v.rfind(c) : v.find(c);
    return v.substr(0, at == std::string_view::npos ? v.size() : at + 1) == expected;
}

NXTabFileReader::Result copyOf(const NXTabFileReader::Result& read)
{
    return { read.song != nullptr ? std::make_unique<NXTabSong>(*read.song) : nullptr, read.error, read.version };
}

/** A host's scan makes one instance after another, and each reads the same default tab: the last
    file read is kept with what it gave, and the same bytes again give a copy of that instead of a
    second parse (most of what a new instance cost to load its tab). Only a file of a default tab's
    size is kept: a song's model is some forty times its file, and what is kept stays after the last
    instance has gone. */
NXTabFileReader::Result readBytesOnce(const juce::String& extension, const juce::MemoryBlock& bytes)
{
    constexpr size_t maxKeptBytes = 64 * 1024;
    static std::mutex lock;
    static juce::MemoryBlock lastBytes;
    static juce::String lastExtension;
    static NXTabFileReader::Result lastRead;
    static bool kept = false;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (kept && extension == lastExtension && bytes == lastBytes)
            return copyOf(lastRead);
    }
    auto read = NXTabFileReader::readBytes(extension, static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
    if (bytes.getSize() <= maxKeptBytes)
    {
        const std::lock_guard<std::mutex> guard(lock);
        lastRead = copyOf(read);
        lastBytes = bytes;
        lastExtension = extension;
        kept = true;
    }
    return read;
}
} // namespace

std::unique_ptr<NXGP3Reader> NXTabFileReader::makeReader(const uint8_t* block, size_t size)
{
    const auto text = NXTabInputStream::makeText(block, juce::jmin(size, versionBlockBytes));
    const int f = text.indexOfIgnoreCase("F");
    const std::string v = f < 0 ? std::string() : text.substring(f).toStdString();
    // Tried in this order: a text that several candidates match takes the first.
    static const struct
    {
        char upTo;
        bool last;
        const char* version;
        int format;
    } versions[] = {
        { '0', true, "FICHIER GUITAR PRO v3.00", 3 }, { '3', false, "FICHIER GUITAR PRO v3", 3 },
        { '0', true, "FICHIER GUITAR PRO v4.00", 4 }, { '0', true, "FICHIER GUITAR PRO v4.0", 4 },
        { '6', true, "FICHIER GUITAR PRO v4.06", 4 }, { '6', true, "FICHIER GUITAR PRO L4.06", 4 },
        { '4', false, "FICHIER GUITAR PRO v4", 4 },   { '0', true, "FICHIER GUITAR PRO v5.00", 5 },
        { '0', true, "FICHIER GUITAR PRO v5.10", 5 }, { '5', false, "FICHIER GUITAR PRO v5", 5 },
    };
    for (const auto& candidate : versions)
    {
        if (!upToIs(v, candidate.upTo, candidate.last, candidate.version))
            continue;
        const juce::String version(candidate.version);
        if (candidate.format == 3)
            return std::make_unique<NXGP3Reader>(version);
        if (candidate.format == 4)
            return std::make_unique<NXGP4Reader>(version);
        return std::make_unique<NXGP5Reader>(version);
    }
    return nullptr;
}

NXTabFileReader::Result NXTabFileReader::readBytes(const juce::String& extension, const uint8_t* bytes, size_t size)
{
    Result result;
    auto song = std::make_unique<NXTabSong>();
    // A container is known by its magic too, so that "Song.GPX" loads as well as "Song.gpx".
    const bool containerMagic = size >= 4 && (std::memcmp(bytes, "BCFZ", 4) == 0 || std::memcmp(bytes, "BCFS", 4) == 0);
    if (extension == "gpx" || containerMagic)
    {
        result.version = size >= 4 ? juce::String(reinterpret_cast<const char*>(bytes), 4) : juce::String();
        result.error = NXGPXReader(bytes, size).readSong(*song);
        if (result.error.isEmpty())
            result.song = std::move(song);
        return result;
    }
    if (size < versionBlockBytes)
    {
        result.error = "too short to be a Guitar Pro file (" + juce::String(static_cast<int>(size)) + " bytes)";
        return result;
    }
    auto reader = makeReader(bytes, size);
    if (reader == nullptr)
    {
        const auto found = NXTabInputStream::makeText(bytes + 1, juce::jmin<size_t>(bytes[0], versionBlockBytes - 1));
        result.error = "unknown file version: the file starts \"" + found.retainCharacters(printableAscii) +
                       "\", not a Guitar Pro 3, 4 or 5 version text";
        return result;
    }
    result.version = reader->version;
    NXTabInputStream in(bytes + versionBlockBytes, size - versionBlockBytes);
    try
    {
        reader->readSong(in, *song);
        result.song = std::move(song);
    }
    catch (const NXTabLoadError& e)
    {
        result.error = juce::String(e.what()) + ", at byte " +
                       juce::String(static_cast<juce::int64>(versionBlockBytes + in.getPosition())) + " of the file";
    }
    catch (const std::bad_alloc&)
    {
        result.error = "the file asks for more memory than is free, at byte " +
                       juce::String(static_cast<juce::int64>(versionBlockBytes + in.getPosition())) + " of the file";
    }
    return result;
}

NXTabFileReader::Result NXTabFileReader::readFile(const juce::File& file)
{
    Result result;
    if (!file.existsAsFile() || file.getSize() > maxFileBytes)
    {
        result.error = file.existsAsFile() ? "file too large" : "cannot open file";
        return result;
    }
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
    {
        result.error = "cannot open file";
        return result;
    }
    const auto path = file.getFullPathName();
    const int dot = path.lastIndexOfChar('.');
    const auto extension = dot < 0 ? path : path.substring(dot + 1);
    return readBytesOnce(extension, bytes);
}
