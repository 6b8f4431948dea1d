/*
 * Changes the library folder through the processor first and then, only if that succeeded,
 * refreshes an existing registry value; a failed registry write does not alter the result.
 */
#include "base/NXSamplePathRegistry.h"
#include "base/NXPluginExtAPI.h"

const juce::String NXSamplePathRegistry::valuePath = "HKEY_CURRENT_USER\\Software\\Norvox\\Kestro Zorv\\SamplePath";
const juce::String NXSamplePathRegistry::missingMarker = "UnFound";

bool NXSamplePathRegistry::updateAfterFolderChange(NXRegistryStore& store, const juce::String& folderPath)
{
    // The marker is also the read's default, so a missing value returns here before writeText
    // could create it.
    if (store.readString(valuePath, missingMarker) == missingMarker)
        return false;
    return store.writeText(valuePath, folderPath).wasOk();
}

bool NXSamplePathRegistry::changeLibraryFolder(NXPluginExtAPI& processor, NXRegistryStore* registry,
                                               const juce::String& folderPath)
{
    if (!processor.setInstDir(folderPath))
        return false;
    // The folder change has taken effect whatever becomes of the registry value.
    if (registry != nullptr)
        updateAfterFolderChange(*registry, folderPath);
    return true;
}
