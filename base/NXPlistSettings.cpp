/*
 * Finds a key in a property list and reads or replaces the element that follows it. Reading and
 * writing share the same steps: locate the file, parse it, find its dict, then the key. readFile
 * parses once and hands back a reader for many keys, while setKey parses afresh, edits the tree
 * and writes the whole document back. A missing file is reported, not created.
 */
#include "base/NXPlistSettings.h"
#include "base/LocalAppInfo.h"
#include "base/NXSafeFile.h"
#include "base/NXSafeXml.h"

namespace
{
// A settings file holds a few dozen keys; anything far larger is not ours.
constexpr size_t maxSettingsBytes = 1024 * 1024;

// Accepts a dict as the root itself or as a direct child of the root, the first one winning;
// deeper ones are not searched. Null when there is none.
juce::XmlElement* findDict(juce::XmlElement& root)
{
    if (root.getTagName().equalsIgnoreCase("dict"))
        return &root;
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase("dict"))
            return child;
    return nullptr;
}

// The comparison is case-sensitive and the first match wins. Null means the key is absent.
juce::XmlElement* findKeyElement(juce::XmlElement& dict, const juce::String& key)
{
    for (auto* child : dict.getChildIterator())
        if (child->getAllSubText() == key)
            return child;
    return nullptr;
}

// Null when the file is refused, with the reason already reported; callers turn that into
// Status::damaged.
std::unique_ptr<juce::XmlElement> loadSettings(const juce::File& file)
{
    juce::String why;
    auto root = NXSafeXml::parseFile(file, maxSettingsBytes, &why);
    if (root == nullptr)
        NXSettingsBackend::reportRefused(file, why);
    return root;
}

void setValueText(juce::XmlElement& valueElement, const juce::String& value)
{
    // An element such as an empty string has no children yet, so it needs a new text node instead
    // of a changed one.
    const bool singleTextNode =
        valueElement.getNumChildElements() == 1 && valueElement.getFirstChildElement()->isTextElement();
    if (singleTextNode)
        valueElement.getFirstChildElement()->setText(value);
    else if (valueElement.getNumChildElements() == 0)
        valueElement.addTextElement(value);
    // A value element holding markup is someone else's structure: leave it untouched.
}
} // namespace

juce::File NXPlistSettings::getSettingsFile(const juce::String& fileName, const juce::String& productName) const
{
    return juce::File(LocalAppInfo::getInstance().getNXPath() + "/" + productFolderName(productName) +
                      "/Configs/com.norvox." + productName + "." + fileName + ".plist");
}

NXSettingsBackend::Reading NXPlistSettings::readKey(const juce::String& fileName, const juce::String& productName,
                                                    const juce::String& key) const
{
    // Parses the whole file for one key; for several, keep the reader that readFile returns.
    return readFile(fileName, productName)(key);
}

NXSettingsBackend::KeyReader NXPlistSettings::readFile(const juce::String& fileName,
                                                       const juce::String& productName) const
{
    const auto file = getSettingsFile(fileName, productName);
    if (!file.existsAsFile())
        return [](const juce::String&) { return Reading { Status::fileNotFound, {} }; };
    // Shared ownership keeps the parsed tree alive inside the returned reader after this function
    // ends. The reader answers from that snapshot and does not see later writes to the file.
    std::shared_ptr<juce::XmlElement> root = loadSettings(file);
    return [root](const juce::String& key)
    {
        auto* dict = root != nullptr ? findDict(*root) : nullptr;
        if (dict == nullptr)
            return Reading { Status::damaged, {} };
        auto* keyElement = findKeyElement(*dict, key);
        auto* valueElement = keyElement != nullptr ? keyElement->getNextElement() : nullptr;
        if (valueElement == nullptr)
            return Reading { Status::keyNotFound, {} };
        return Reading { Status::ok, valueElement->getAllSubText() };
    };
}

NXSettingsBackend::Status NXPlistSettings::setKey(const juce::String& fileName, const juce::String& productName,
                                                  const juce::String& key, const juce::String& value) const
{
    const auto file = getSettingsFile(fileName, productName);
    if (!file.existsAsFile())
        return Status::fileNotFound;
    auto root = loadSettings(file);
    auto* dict = root != nullptr ? findDict(*root) : nullptr;
    if (dict == nullptr)
        return Status::damaged;

    if (auto* keyElement = findKeyElement(*dict, key))
    {
        // A key without a following element is the last child, so the string appended below lands
        // directly behind it.
        if (auto* valueElement = keyElement->getNextElement())
            setValueText(*valueElement, value);
        else
            dict->createNewChildElement("string")->addTextElement(value);
    }
    else
    {
        // The key must go in before its string, because readers take the element after the key as
        // its value.
        dict->createNewChildElement("key")->addTextElement(key);
        dict->createNewChildElement("string")->addTextElement(value);
    }

    // Written through a checked temporary file: a full disk leaves the file as it was, and says so.
    return NXSafeFile::replaceWithXml(file, *root).wasOk() ? Status::ok : Status::notWritten;
}
