#include "music/NXConstants.h"

#include <juce_core/juce_core.h>

const std::string& cacheDirPath()
{
    static const std::string path = []
    {
#if defined(_WIN32)
        const auto base = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
        const juce::StringArray parts { base.getFullPathName(), "Norvox", "Cache", "Table" };
        return parts.joinIntoString("\\").toStdString();
#else
        const auto base = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        const juce::StringArray parts { base.getFullPathName(), "Library", "Caches", "Norvox", "Table" };
        return parts.joinIntoString("/").toStdString();
#endif
    }();
    return path;
}
