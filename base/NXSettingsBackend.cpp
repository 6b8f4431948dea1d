/*
 * Picks the settings form at compile time and supplies what the forms share: a default reader, the
 * folder naming rule and a log that does not repeat itself.
 */
#include "base/NXSettingsBackend.h"
#include "base/NXPlistSettings.h"
#include "base/NXPropertiesFileSettings.h"
#include <mutex>
#include <set>

const NXSettingsBackend& NXSettingsBackend::forThisPlatform()
{
#if JUCE_WINDOWS
    // Built on the first call and kept until the program ends, so readers that hold its pointer
    // stay valid.
    static const NXPropertiesFileSettings backend;
#else
    static const NXPlistSettings backend;
#endif
    return backend;
}

NXSettingsBackend::KeyReader NXSettingsBackend::readFile(const juce::String& fileName,
                                                         const juce::String& productName) const
{
    return [this, fileName, productName](const juce::String& key) { return readKey(fileName, productName, key); };
}

juce::String NXSettingsBackend::productFolderName(const juce::String& productName)
{
    // "Zorv_Big_EXT" gives "Zorv": the cut is at the first underscore, not at "_ext".
    if (productName.containsIgnoreCase("_ext"))
        return productName.upToFirstOccurrenceOf("_", false, false);
    return productName;
}

void NXSettingsBackend::reportRefused(const juce::File& file, const juce::String& why)
{
    // Every key is read anew from the file: one line says it, not one for each key.
    static std::mutex lock;
    static std::set<juce::String> reported;
    const auto report = file.getFullPathName() + " is " + why;
    {
        const std::lock_guard<std::mutex> guard(lock);
        // The insert tests and records in one step under the lock, so two threads cannot both log
        // the same report.
        if (!reported.insert(report).second)
            return;
    }
    juce::Logger::writeToLog("Settings file refused, its keys read as missing and it is not changed: " + report);
}
