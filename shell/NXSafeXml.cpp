#include "shell/NXSafeXml.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace NXSafeXml
{
namespace
{
// The framework's parser can loop for a very long time on a processing instruction inside element
// content. None of our documents has one past the XML declaration, so such input is refused.
bool hasInstructionAfterDeclaration(const char* bytes, size_t numBytes)
{
    const std::string_view text(bytes, numBytes);
    const auto first = text.find("<?");
    if (first == std::string_view::npos)
        return false;
    const auto afterFirst = first == text.find_first_not_of(" \t\r\n") ? first + 2 : first;
    return text.find("<?", afterFirst) != std::string_view::npos;
}
} // namespace

bool isAcceptable(const void* data, size_t numBytes, size_t maxBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    if (std::memchr(bytes, 0, numBytes) != nullptr || hasInstructionAfterDeclaration(bytes, numBytes))
        return false;
    return juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(numBytes));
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

std::unique_ptr<juce::XmlElement> parseChecked(const void* data, size_t numBytes, size_t maxBytes, bool outerOnly)
{
    if (!isAcceptable(data, numBytes, maxBytes) || !endsLikeADocument(static_cast<const char*>(data), numBytes))
        return nullptr;
    // The bytes carry no terminator: the text is built from their count, never by scanning for one.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(data), static_cast<int>(numBytes));
    return juce::XmlDocument(text).getDocumentElement(outerOnly);
}

std::unique_ptr<juce::XmlElement> parseFileChecked(const juce::File& file, size_t maxBytes, bool outerOnly)
{
    if (!isRegularFile(file) || file.getSize() > static_cast<juce::int64>(maxBytes))
        return nullptr;
    // Never more than the cap, even when the file grows while it is read.
    juce::MemoryBlock bytes;
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        return nullptr;
    stream.readIntoMemoryBlock(bytes, static_cast<ssize_t>(maxBytes) + 1);
    return parseChecked(bytes.getData(), bytes.getSize(), maxBytes, outerOnly);
}
} // namespace

bool isRegularFile(const juce::File& file)
{
    std::error_code error;
    return juce::File::isAbsolutePath(file.getFullPathName()) &&
           std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error);
}

std::unique_ptr<juce::XmlElement> parse(const void* data, size_t numBytes, size_t maxBytes)
{
    return parseChecked(data, numBytes, maxBytes, false);
}

std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, size_t maxBytes)
{
    return parseFileChecked(file, maxBytes, false);
}

std::unique_ptr<juce::XmlElement> parseFileOuterElement(const juce::File& file, size_t maxBytes)
{
    return parseFileChecked(file, maxBytes, true);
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
