#pragma once
// The sample-library folder as an installer may have recorded it in the current user's registry.
// The plug-in keeps its own record (the "InstDir" key of the "inst" settings file) and never reads
// the folder from the registry; when the user picks a new folder it brings an existing registry
// value up to date, so that installers and updaters find the library where it now is. It never
// creates the value. Message thread only.

#include "platform/NXRegistryStore.h"

class NXPluginExtAPI;

class NXSamplePathRegistry
{
public:
    /** HKEY_CURRENT_USER\Software\Norvox\Kestro Zorv\SamplePath */
    static const juce::String valuePath;
    /** What a read gives for a value that is missing or of a type other than text or DWORD. */
    static const juce::String missingMarker;

    /** After a folder change the processor accepted: writes the folder's full path over an existing
        text or DWORD value. A missing value, one of another type, one that holds the marker text,
        and a store that cannot be read are left as they are. True when the value was written. */
    static bool updateAfterFolderChange(NXRegistryStore& store, const juce::String& folderPath);

    /** The folder change of the settings window: the processor's setInstDir, then, when it accepted
        the folder and the platform keeps registry values (registry not null), the update above.
        Returns what setInstDir returned. */
    static bool changeLibraryFolder(NXPluginExtAPI& processor, NXRegistryStore* registry,
                                    const juce::String& folderPath);
};
