#include "base/NXPropertiesFileSettings.h"
#include "base/NXSafeXml.h"
#include <juce_data_structures/juce_data_structures.h>
#include <mutex>

namespace
{
// A settings file holds a few dozen keys; anything far larger is not ours.
constexpr size_t maxSettingsBytes = 1024 * 1024;

std::mutex& processLock()
{
    static std::mutex lock;
    return lock;
}

/** The file is read only when it is one of ours: outside XML passes the checks every outside
    document passes, and a file of another kind is neither read nor replaced. */
bool holdsProperties(const juce::File& file)
{
    juce::String why;
    const auto root = NXSafeXml::parseFile(file, maxSettingsBytes, &why);
    if (root == nullptr)
        NXSettingsBackend::reportRefused(file, why);
    return root != nullptr && root->hasTagName("PROPERTIES");
}

juce::PropertiesFile::Options fileOptions(juce::InterProcessLock& lock)
{
    juce::PropertiesFile::Options options; // no application name, suffix or folders: the path is used as it is
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0; // every change is written at once
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = &lock;
    return options;
}

/** Runs use(properties file) with the file locked against this process and others, once the file
    is known to be there and to be a properties file. */
template <typename Result, typename Use>
Result withPropertiesFile(const juce::File& file, Result missing, Result damaged, Result busy, Use use)
{
    if (!file.existsAsFile())
        return missing;
    std::lock_guard<std::mutex> inProcess(processLock());
    juce::InterProcessLock lock("NorvoxSettings_" + juce::String::toHexString(file.getFullPathName().hashCode64()));
    if (!lock.enter(NXPropertiesFileSettings::lockTimeoutMs))
        return busy;
    // Checked under the lock: no cooperating writer changes the file between the check and the read.
    Result result = missing;
    if (file.existsAsFile())
    {
        result = damaged;
        if (holdsProperties(file))
        {
            juce::PropertiesFile properties(file, fileOptions(lock));
            result = use(properties);
        }
    }
    lock.exit();
    return result;
}
} // namespace

juce::File NXPropertiesFileSettings::getSettingsFile(const juce::String& fileName,
                                                     const juce::String& productName) const
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("Norvox")
        .getChildFile(productFolderName(productName))
        .getChildFile("Configs")
        .getChildFile(productName + "_" + fileName + ".xml");
}

NXSettingsBackend::Reading NXPropertiesFileSettings::readKey(const juce::String& fileName,
                                                             const juce::String& productName,
                                                             const juce::String& key) const
{
    return withPropertiesFile(getSettingsFile(fileName, productName), Reading { Status::fileNotFound, {} },
                              Reading { Status::damaged, {} }, Reading { Status::busy, {} },
                              [&](juce::PropertiesFile& properties)
                              {
                                  if (!properties.containsKey(key))
                                      return Reading { Status::keyNotFound, {} };
                                  return Reading { Status::ok, properties.getValue(key) };
                              });
}

NXSettingsBackend::Status NXPropertiesFileSettings::setKey(const juce::String& fileName,
                                                           const juce::String& productName, const juce::String& key,
                                                           const juce::String& value) const
{
    if (key.isEmpty())
        return Status::notWritten; // no properties file can hold a key without a name
    return withPropertiesFile(getSettingsFile(fileName, productName), Status::fileNotFound, Status::damaged,
                              Status::busy,
                              [&](juce::PropertiesFile& properties)
                              {
                                  properties.setValue(key, value);
                                  // A failed write is tried once more, and not again when the file closes.
                                  if (properties.needsToBeSaved())
                                      properties.save();
                                  const bool written = !properties.needsToBeSaved();
                                  properties.setNeedsToBeSaved(false);
                                  return written ? Status::ok : Status::notWritten;
                              });
}
