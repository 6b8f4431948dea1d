#pragma once
// Registry values kept in an XML file, with their types: what stands in for the registry where there
// is none (tests, tools). The file is outside input: a damaged one fails every read and write with a
// message and is never rewritten; a missing one holds no values.
//
//   <REGISTRY>
//     <KEY path="HKEY_CURRENT_USER\Software\Norvox\Kestro Zorv">
//       <VALUE name="SamplePath" type="REG_SZ">/samples</VALUE>
//     </KEY>
//   </REGISTRY>
//
// A REG_DWORD value holds its number in decimal; any other type name is kept as it is.

#include "platform/NXRegistryStore.h"

class NXFileRegistryStore final : public NXRegistryStore
{
public:
    explicit NXFileRegistryStore(juce::File file);

    juce::Result readValue(const juce::String& path, NXRegistryValue& value) const override;
    juce::Result writeText(const juce::String& path, const juce::String& text) override;

    /** Stores a value of any type name ("REG_SZ", "REG_DWORD", "REG_BINARY", ...) as the text given. */
    juce::Result writeTyped(const juce::String& path, const juce::String& typeName, const juce::String& content);
    /** Creates a key without values. */
    juce::Result createKey(const juce::String& keyPath);

private:
    /** The document, a new empty one when the file is missing; null (with a message) when damaged. */
    std::unique_ptr<juce::XmlElement> load(juce::String& error) const;
    juce::Result save(const juce::XmlElement& document) const;

    juce::File file;
};
