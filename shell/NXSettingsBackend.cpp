/*
 * Chooses the settings store at compile time and shares one instance, built on the first call.
 */
#include "shell/NXSettingsBackend.h"
#include "shell/NXPlistSettings.h"
#include "shell/NXPropertiesFileSettings.h"

const NXSettingsBackend& NXSettingsBackend::forThisPlatform()
{
#if JUCE_WINDOWS
    static const NXPropertiesFileSettings backend;
#else
    static const NXPlistSettings backend;
#endif
    return backend;
}

juce::String NXSettingsBackend::productFolderName(const juce::String& productName)
{
    // The cut is at the first underscore, not at the match: "My_Amp_ext" gives "My".
    if (productName.containsIgnoreCase("_ext"))
        return productName.upToFirstOccurrenceOf("_", false, false);
    return productName;
}
