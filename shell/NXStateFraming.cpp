/*
 * Wraps a state's XML in JUCE's binary form and takes it apart again. Reading checks the header by
 * hand, narrows the text to the bytes really present, then leaves the XML checks to the safe
 * parser.
 */
#include "shell/NXStateFraming.h"
#include "base/NXSafeXml.h"
#include <cstring>
#include <juce_audio_processors/juce_audio_processors.h>

namespace NXStateFraming
{
namespace
{
// Must equal the number copyXmlToBinary writes first, or unframe would refuse what frame makes.
constexpr juce::uint32 magic = 0x21324356;
constexpr size_t headerBytes = 8;
} // namespace

void frame(const juce::XmlElement& state, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(state, destination);
}

std::unique_ptr<juce::XmlElement> unframe(const void* data, size_t numBytes, juce::String* why)
{
    const auto refuse = [why](const char* reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (why != nullptr)
            *why = reason;
        return nullptr;
    };
    if (data == nullptr || numBytes <= headerBytes)
        return refuse("cut short");
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magic)
        return refuse("not framed as a saved state");
    // Read as signed, so a length of 0xFFFFFFFF becomes -1 and is refused.
    const auto declaredLength = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (declaredLength <= 0)
        return refuse("damaged (its length field is wrong)");
    // A length beyond the data present is cut to what is there; the text may end at its zero byte.
    const auto available = std::min(numBytes - headerBytes, static_cast<size_t>(declaredLength));
    const auto* text = bytes + headerBytes;
    // With 100 declared but 60 present, 60 are searched; the zero byte must stay out, since the
    // parser refuses NUL.
    const auto* terminator = static_cast<const char*>(std::memchr(text, 0, available));
    return NXSafeXml::parse(text, terminator != nullptr ? static_cast<size_t>(terminator - text) : available,
                            NXSafeXml::maxDocumentBytes, why);
}
} // namespace NXStateFraming
