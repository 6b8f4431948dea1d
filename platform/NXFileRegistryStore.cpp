/*
 * Reads and writes typed values by loading the whole XML document on each call, finding the key
 * element and then the value element inside it. A write changes the loaded document in memory and
 * then replaces the file with it. Nothing is cached between calls, so a change made to the file by
 * others is seen by the next call. Both directions go through the same load step, and a write that
 * fails there returns before anything is saved.
 */
#include "platform/NXFileRegistryStore.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"

namespace
{
constexpr size_t maxStoreBytes = 1024 * 1024;
const char* const rootTag = "REGISTRY";
const char* const keyTag = "KEY";
const char* const valueTag = "VALUE";

// The key is all that precedes the last backslash: "A\B\C" gives "A\B", and "C" is the value name.
// Without a backslash both helpers return the whole path.
juce::String keyPathOf(const juce::String& path)
{
    return path.upToLastOccurrenceOf("\\", false, false);
}

juce::String valueNameOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("\\", false, false);
}

// Looks at direct children only and ignores case, as the registry does with its names. Of
// duplicates the first one wins. The element returned still belongs to its parent.
juce::XmlElement* findChild(juce::XmlElement& parent, const char* tag, const char* attribute, const juce::String& name)
{
    for (auto* child : parent.getChildWithTagNameIterator(tag))
        if (child->getStringAttribute(attribute).equalsIgnoreCase(name))
            return child;
    return nullptr;
}

juce::XmlElement& findOrCreateKey(juce::XmlElement& document, const juce::String& keyPath)
{
    if (auto* key = findChild(document, keyTag, "path", keyPath))
        return *key;
    // The document owns the new element, so the reference is good only as long as the document
    // lives.
    auto* key = document.createNewChildElement(keyTag);
    key->setAttribute("path", keyPath);
    return *key;
}

/** A DWORD's text: decimal digits of a number below 2^32. */
bool parseDword(const juce::String& text, juce::uint32& number)
{
    const auto trimmed = text.trim();
    // Ten digits are enough for 4294967295 and far too few to overflow the 64-bit conversion.
    // Signs and hexadecimal fail the digit test, while 4294967296 passes here and is refused by
    // the range test below.
    if (trimmed.isEmpty() || trimmed.length() > 10 || !trimmed.containsOnly("0123456789"))
        return false;
    const auto wide = static_cast<juce::uint64>(trimmed.getLargeIntValue());
    if (wide > 0xFFFFFFFFull)
        return false;
    number = static_cast<juce::uint32>(wide);
    return true;
}
} // namespace

NXFileRegistryStore::NXFileRegistryStore(juce::File storeFile) : file(std::move(storeFile)) {}

std::unique_ptr<juce::XmlElement> NXFileRegistryStore::load(juce::String& error) const
{
    // A missing file counts as an empty store, so a first write starts from a bare root element.
    if (!file.exists())
        return std::make_unique<juce::XmlElement>(rootTag);
    auto document = NXSafeXml::parseFile(file, maxStoreBytes);
    if (document == nullptr || !document->hasTagName(rootTag))
    {
        error = "The registry file " + file.getFullPathName() + " is damaged";
        return nullptr;
    }
    return document;
}

juce::Result NXFileRegistryStore::save(const juce::XmlElement& document) const
{
    return NXSafeFile::replaceWithXml(file, document);
}

juce::Result NXFileRegistryStore::readValue(const juce::String& path, NXRegistryValue& value) const
{
    // Cleared first, so a value that isn't found returns ok with the defaults in place and nothing
    // left over from an earlier read.
    value = {};
    juce::String error;
    auto document = load(error);
    if (document == nullptr)
        return juce::Result::fail(error);
    auto* key = findChild(*document, keyTag, "path", keyPathOf(path));
    auto* stored = key != nullptr ? findChild(*key, valueTag, "name", valueNameOf(path)) : nullptr;
    if (stored == nullptr)
        return juce::Result::ok();

    const auto typeName = stored->getStringAttribute("type");
    const auto content = stored->getAllSubText();
    if (typeName == "REG_SZ")
    {
        value.type = NXRegistryValue::Type::text;
        value.text = content;
    }
    else if (typeName == "REG_DWORD")
    {
        // The type is set only after the number parsed, so a failed read leaves it at its default.
        if (!parseDword(content, value.number))
            return juce::Result::fail("The registry file " + file.getFullPathName() + " holds a damaged REG_DWORD");
        value.type = NXRegistryValue::Type::dword;
    }
    else
    {
        // Only the fact that a value of another type exists is reported; its content is not passed
        // on.
        value.type = NXRegistryValue::Type::other;
    }
    return juce::Result::ok();
}

juce::Result NXFileRegistryStore::writeText(const juce::String& path, const juce::String& text)
{
    return writeTyped(path, "REG_SZ", text);
}

juce::Result NXFileRegistryStore::writeTyped(const juce::String& path, const juce::String& typeName,
                                             const juce::String& content)
{
    juce::String error;
    auto document = load(error);
    if (document == nullptr)
        return juce::Result::fail(error);
    auto& key = findOrCreateKey(*document, keyPathOf(path));
    auto* stored = findChild(key, valueTag, "name", valueNameOf(path));
    if (stored == nullptr)
    {
        stored = key.createNewChildElement(valueTag);
        stored->setAttribute("name", valueNameOf(path));
    }
    // Set on every write, so an existing value can change its type, for example from REG_DWORD to
    // REG_SZ.
    stored->setAttribute("type", typeName);
    // JUCE keeps text as child elements, so without this the new text would be appended to the
    // old: "12" after "7" would read back as "712".
    stored->deleteAllChildElements();
    stored->addTextElement(content);
    return save(*document);
}

juce::Result NXFileRegistryStore::createKey(const juce::String& keyPath)
{
    juce::String error;
    auto document = load(error);
    if (document == nullptr)
        return juce::Result::fail(error);
    // An existing key is left as it is, with its values.
    findOrCreateKey(*document, keyPath);
    return save(*document);
}
