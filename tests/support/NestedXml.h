#pragma once
// Documents nested deeper than any of ours: a real document with elements nested inside its root,
// and such a document framed as a host state.

#include <juce_core/juce_core.h>
#include <string>

namespace zorvtest
{
/** The document with "<Nest>" elements nested inside its root until it is depth levels deep. */
inline std::string nestedInside(const juce::String& document, int depth)
{
    std::string text = document.toStdString();
    auto root = text.find('<');
    while (text.compare(root, 2, "<?") == 0 || text.compare(root, 4, "<!--") == 0)
        root = text.find('<', root + 1);
    std::string inner;
    for (int i = 1; i < depth; ++i)
        inner += "<Nest>";
    for (int i = 1; i < depth; ++i)
        inner += "</Nest>";
    return text.insert(text.find('>', root) + 1, inner);
}

/** The text framed as the plug-in frames its state, written by hand: the framework's writer would
    recurse through a tree this deep. */
inline juce::MemoryBlock framedState(const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out(blob, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.size() + 1));
    out.write(text.data(), text.size() + 1);
    return blob;
}
} // namespace zorvtest
