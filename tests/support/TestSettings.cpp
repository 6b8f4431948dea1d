// The test run's product folders and settings files, in the settings form of the platform the tests
// are built for (a property list, or on Windows the framework's XML properties file).
#include "TestEnvironment.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"

namespace zorvtest
{
juce::File makerFolder()
{
    return juce::File(LocalAppInfo::getInstance().getNXPath());
}

juce::File productFolder()
{
    return juce::File(LocalAppInfo::getInstance().getRootPath());
}

namespace
{
juce::XmlElement settingsDocument(const juce::StringPairArray& keys)
{
#if JUCE_WINDOWS
    juce::XmlElement properties("PROPERTIES");
    for (auto& key : keys.getAllKeys())
    {
        auto* value = properties.createNewChildElement("VALUE");
        value->setAttribute("name", key);
        value->setAttribute("val", keys[key]);
    }
    return properties;
#else
    juce::XmlElement plist("plist");
    plist.setAttribute("version", "1.0");
    auto* dict = plist.createNewChildElement("dict");
    for (auto& key : keys.getAllKeys())
    {
        dict->createNewChildElement("key")->addTextElement(key);
        dict->createNewChildElement("string")->addTextElement(keys[key]);
    }
    return plist;
#endif
}
} // namespace

juce::File freshTempFolder(const juce::String& prefix)
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory)
        .getChildFile(prefix + "-" + juce::Uuid().toDashedString());
}

juce::File writeSettings(const juce::String& fileName, const juce::StringPairArray& keys)
{
    auto file = NXProperty::getSettingsFile(fileName, "ZORV");
    file.getParentDirectory().createDirectory();
    settingsDocument(keys).writeTo(file, {});
    return file;
}

void removeSettings()
{
    NXProperty::getSettingsFile("info", "ZORV").deleteFile();
    NXProperty::getSettingsFile("inst", "ZORV").deleteFile();
}
} // namespace zorvtest
