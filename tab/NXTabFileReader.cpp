#include "tab/NXTabFileReader.h"
#include "tab/NXGP5Reader.h"
#include "tab/NXGPXReader.h"
#include <cstring>

namespace
{
constexpr size_t versionBlockBytes = 31;
const char* const printableAscii = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

/** v up to and including the last (or first) c; v itself when c does not occur. */
juce::String upTo(const juce::String& v, juce::juce_wchar c, bool last)
{
    const int at = last ? v.lastIndexOfChar(c) : v.indexOfChar(c);
    return at < 0 ? v : v.substring(0, at + 1);
}
} // namespace

std::unique_ptr<NXGP3Reader> NXTabFileReader::makeReader(const uint8_t* block, size_t size)
{
    const auto text = NXTabInputStream::makeText(block, juce::jmin(size, versionBlockBytes));
    const int f = text.indexOfIgnoreCase("F");
    const juce::String v = f < 0 ? juce::String() : text.substring(f);
    const auto a0 = upTo(v, '0', true), a6 = upTo(v, '6', true);
    const auto a3 = upTo(v, '3', false), a4 = upTo(v, '4', false), a5 = upTo(v, '5', false);
    if (a0 == "FICHIER GUITAR PRO v3.00")
        return std::make_unique<NXGP3Reader>(a0);
    if (a3 == "FICHIER GUITAR PRO v3")
        return std::make_unique<NXGP3Reader>(a3);
    if (a0 == "FICHIER GUITAR PRO v4.00" || a0 == "FICHIER GUITAR PRO v4.0")
        return std::make_unique<NXGP4Reader>(a0);
    if (a6 == "FICHIER GUITAR PRO v4.06" || a6 == "FICHIER GUITAR PRO L4.06")
        return std::make_unique<NXGP4Reader>(a6);
    if (a4 == "FICHIER GUITAR PRO v4")
        return std::make_unique<NXGP4Reader>(a4);
    if (a0 == "FICHIER GUITAR PRO v5.00" || a0 == "FICHIER GUITAR PRO v5.10")
        return std::make_unique<NXGP5Reader>(a0);
    if (a5 == "FICHIER GUITAR PRO v5")
        return std::make_unique<NXGP5Reader>(a5);
    return nullptr;
}

NXTabFileReader::Result NXTabFileReader::readBytes(const juce::String& extension, const uint8_t* bytes, size_t size)
{
    Result result;
    auto song = std::make_unique<NXTabSong>();
    // A container is known by its magic too, so that "Song.GPX" loads as well as "Song.gpx".
    const bool containerMagic =
        size >= 4 && (std::memcmp(bytes, "BCFZ", 4) == 0 || std::memcmp(bytes, "BCFS", 4) == 0);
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
    return readBytes(extension, static_cast<const uint8_t*>(bytes.getData()), bytes.getSize());
}
