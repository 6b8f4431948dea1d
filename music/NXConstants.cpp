/*
 * Picks a per-user base folder by platform and appends the cache subfolders to it as text.
 */
#include "music/NXConstants.h"

#include <juce_core/juce_core.h>

const std::string& cacheDirPath()
{
    // Initialising a local static is thread-safe, so callers racing on first use share one
    // finished string; later changes to the environment have no effect.
    static const std::string path = []
    {
#if defined(_WIN32)
        const auto base = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
        const juce::StringArray parts { base.getFullPathName(), "Norvox", "Cache", "Table" };
        return parts.joinIntoString("\\").toStdString();
#elif defined(__APPLE__)
        const auto base = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        const juce::StringArray parts { base.getFullPathName(), "Library", "Caches", "Norvox", "Table" };
        return parts.joinIntoString("/").toStdString();
#else
        // The user's cache folder of this desktop: $XDG_CACHE_HOME, else ~/.cache.
        auto base = juce::SystemStats::getEnvironmentVariable("XDG_CACHE_HOME", {});
        // A relative path would tie the cache to the working directory, so it is treated like an
        // unset one.
        if (!juce::File::isAbsolutePath(base))
            base = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName() + "/.cache";
        return (base + "/Norvox/Table").toStdString();
#endif
    }();
    return path;
}
