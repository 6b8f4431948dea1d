#include "shell/NXStateFraming.h"
#include "shell/NXSafeXml.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace NXStateFraming
{
namespace
{
constexpr juce::uint32 magic = 0x21324356;
constexpr size_t headerBytes = 8;
} // namespace

void frame(const juce::XmlElement& state, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary(state, destination);
}

std::unique_ptr<juce::XmlElement> unframe(const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes <= headerBytes)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != magic)
        return nullptr;
    const size_t textLength = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (textLength == 0 || textLength > numBytes - headerBytes)
        return nullptr;
    return NXSafeXml::parse(bytes + headerBytes, textLength);
}
} // namespace NXStateFraming
