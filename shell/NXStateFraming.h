#pragma once
// The host state blob: magic 0x21324356, the text length, the state XML text and a zero byte.
// A blob comes from outside (a host project, possibly damaged or from another build), so it is
// checked before its XML is parsed.

#include <juce_core/juce_core.h>
#include <memory>

namespace NXStateFraming
{
void frame(const juce::XmlElement& state, juce::MemoryBlock& destination);

/** The state element of a blob, or null when the blob is damaged, unsafe or not framed; then why, worded
    to follow "is" ("cut short", "nested deeper than 256 levels"), goes to *why when it is given. */
std::unique_ptr<juce::XmlElement> unframe(const void* data, size_t numBytes, juce::String* why = nullptr);
} // namespace NXStateFraming
