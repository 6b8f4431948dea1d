#include "base/NXSafeXml.h"
#include "base/NXXmlNesting.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace NXSafeXml
{
namespace
{
// The framework reads an entity it does not know (without a DTD: the text from '&' to the next ';'; with
// one: the value the DTD declares) as markup when it starts with '<', parsing a copy of it that lacks the
// document's guards, and reads past that copy on some inputs. None of our documents has such an entity or
// declares one, so a document that could make one is refused: one with "&<" anywhere, or with an entity
// declaration, whose keyword the framework matches in any letter case (a dotless i included).
bool declaresEntityAt(std::string_view text, size_t at)
{
    static constexpr std::string_view keyword = "ENTITY";
    size_t p = at + 2; // after "<!"
    for (const char letter : keyword)
    {
        if (p < text.size() && (text[p] == letter || text[p] == letter - 'A' + 'a'))
            ++p;
        else if (letter == 'I' && text.substr(p, 2) == "\xC4\xB1")
            p += 2;
        else
            return false;
    }
    return true;
}

/** Markup the framework's parser mishandles, found in one pass over the '<' of the document (it has
    thousands): an entity it would read as markup, as above, or a processing instruction past the XML
    declaration, on which the parser can loop for a very long time (none of our documents has one). */
bool hasRefusedMarkup(const char* bytes, size_t numBytes)
{
    const std::string_view text(bytes, numBytes);
    const auto declarationAt = text.find_first_not_of(" \t\r\n");
    for (auto at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
    {
        const char next = at + 1 < text.size() ? text[at + 1] : '\0';
        if ((at > 0 && text[at - 1] == '&') || (next == '?' && at != declarationAt) ||
            (next == '!' && declaresEntityAt(text, at)))
            return true;
    }
    return false;
}

/** The bytes a character takes, read from its lead byte, with the range its second byte must fall
    in: the narrower ranges after E0, ED, F0 and F4 are what shuts out over-long forms, surrogates
    and code points above U+10FFFF. Zero for a byte that cannot lead. */
struct Utf8Lead
{
    int length;
    unsigned char secondLow, secondHigh;
};

Utf8Lead readLead(unsigned char lead)
{
    if (lead < 0x80)
        return { 1, 0, 0 };
    if (lead >= 0xC2 && lead <= 0xDF)
        return { 2, 0x80, 0xBF };
    if (lead == 0xE0)
        return { 3, 0xA0, 0xBF };
    if (lead == 0xED)
        return { 3, 0x80, 0x9F };
    if (lead >= 0xE1 && lead <= 0xEF)
        return { 3, 0x80, 0xBF };
    if (lead == 0xF0)
        return { 4, 0x90, 0xBF };
    if (lead >= 0xF1 && lead <= 0xF3)
        return { 4, 0x80, 0xBF };
    if (lead == 0xF4)
        return { 4, 0x80, 0x8F };
    return { 0, 0, 0 };
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

constexpr size_t asciiWordBytes = sizeof(uint64_t);

bool isAsciiWord(const unsigned char* bytes)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}
} // namespace

bool isStrictUtf8(const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < numBytes;)
    {
        // Runs of ASCII, most of any document, are passed eight bytes at a time.
        if (numBytes - i >= asciiWordBytes && isAsciiWord(bytes + i))
        {
            i += asciiWordBytes;
            continue;
        }
        const auto lead = readLead(bytes[i]);
        if (lead.length == 0 || numBytes - i < static_cast<size_t>(lead.length))
            return false;
        if (lead.length > 1 && (bytes[i + 1] < lead.secondLow || bytes[i + 1] > lead.secondHigh))
            return false;
        for (int k = 2; k < lead.length; ++k)
            if (!isContinuation(bytes[i + static_cast<size_t>(k)]))
                return false;
        i += static_cast<size_t>(lead.length);
    }
    return true;
}

juce::String refusalOf(const void* data, size_t numBytes, size_t maxBytes)
{
    if (data == nullptr || numBytes == 0)
        return "empty";
    if (numBytes > maxBytes)
        return "larger than " + juce::String(static_cast<juce::uint64>(maxBytes)) + " bytes";
    const auto* bytes = static_cast<const char*>(data);
    if (std::memchr(bytes, 0, numBytes) != nullptr || !isStrictUtf8(bytes, numBytes))
        return "not UTF-8 text";
    if (hasRefusedMarkup(bytes, numBytes))
        return "written with markup no file of ours has (an entity or a processing instruction)";
    // Counted after the markup checks: the count takes entities as they are, never expanded.
    if (NXXmlNesting::depthOf(bytes, numBytes, maxNestingDepth) > maxNestingDepth)
        return "nested deeper than " + juce::String(maxNestingDepth) + " levels";
    return {};
}

bool isAcceptable(const void* data, size_t numBytes, size_t maxBytes)
{
    return refusalOf(data, numBytes, maxBytes).isEmpty();
}

namespace
{
/** Every whole document ends with the '>' that closes its root (or a comment after it). The
    framework's parser gives a file cut inside its first tag as a root with no content and no
    error: such a file would replace what it is loaded over with nothing. */
bool endsLikeADocument(const char* bytes, size_t numBytes)
{
    const std::string_view text(bytes, numBytes);
    const auto last = text.find_last_not_of(" \t\r\n");
    return last != std::string_view::npos && text[last] == '>';
}

std::unique_ptr<juce::XmlElement> refuse(juce::String* why, const juce::String& reason)
{
    if (why != nullptr)
        *why = reason;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> parseChecked(const void* data, size_t numBytes, size_t maxBytes, bool outerOnly,
                                               juce::String* why)
{
    if (const auto refusal = refusalOf(data, numBytes, maxBytes); refusal.isNotEmpty())
        return refuse(why, refusal);
    if (!endsLikeADocument(static_cast<const char*>(data), numBytes))
        return refuse(why, "cut short");
    // The bytes carry no terminator: the text is built from their count, never by scanning for one.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(data), static_cast<int>(numBytes));
    std::unique_ptr<juce::XmlElement> document;
    {
        // The framework pools every tag and attribute name under one lock of the process, which waits
        // in the kernel whenever two threads meet at it: two documents parsed at once (a sample set's
        // configuration on one instance's loading thread while the host restores another's state) hand
        // it back and forth at every name and take ten times as long as one after the other.
        static std::mutex oneDocumentAtATime;
        const std::lock_guard<std::mutex> parsing(oneDocumentAtATime);
        document = juce::XmlDocument(text).getDocumentElement(outerOnly);
    }
    return document != nullptr ? std::move(document) : refuse(why, "not XML");
}

std::unique_ptr<juce::XmlElement> parseFileChecked(const juce::File& file, size_t maxBytes, bool outerOnly,
                                                   juce::String* why)
{
    if (!isRegularFile(file))
        return refuse(why, "not a regular file");
    if (file.getSize() > static_cast<juce::int64>(maxBytes))
        return refuse(why, "larger than " + juce::String(static_cast<juce::uint64>(maxBytes)) + " bytes");
    // Never more than the cap, even when the file grows while it is read.
    juce::MemoryBlock bytes;
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return refuse(why, "unreadable");
    stream.readIntoMemoryBlock(bytes, static_cast<ssize_t>(maxBytes) + 1);
    return parseChecked(bytes.getData(), bytes.getSize(), maxBytes, outerOnly, why);
}
} // namespace

bool isRegularFile(const juce::File& file)
{
    std::error_code error;
    return juce::File::isAbsolutePath(file.getFullPathName()) &&
           std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}

std::unique_ptr<juce::XmlElement> parse(const void* data, size_t numBytes, size_t maxBytes, juce::String* why)
{
    return parseChecked(data, numBytes, maxBytes, false, why);
}

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, size_t maxBytes, juce::String* why)
{
    return parseFileChecked(file, maxBytes, false, why);
}

std::unique_ptr<juce::XmlElement> parseFileOuterElement(const juce::File& file, size_t maxBytes, juce::String* why)
{
    return parseFileChecked(file, maxBytes, true, why);
}

int readInt(const juce::XmlElement& element, const juce::Identifier& name, int fallback)
{
    if (!element.hasAttribute(name.toString()))
        return fallback;
    // strtoll saturates where the framework's own reader overflows.
    const long long value = std::strtoll(element.getStringAttribute(name).toRawUTF8(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
} // namespace NXSafeXml
