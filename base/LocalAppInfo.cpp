/*
 * Answers where the product keeps its data and which sample sets it has. The folders are worked
 * out once, when the shared object is first asked for.
 */
#include "base/LocalAppInfo.h"

LocalAppInfo& LocalAppInfo::getInstance()
{
    static LocalAppInfo instance;
    return instance;
}

LocalAppInfo::LocalAppInfo()
{
    makerPath = platformMakerPath();
    rootPath = makerPath + "/" + juce::String(getAppName());
}

juce::String LocalAppInfo::platformMakerPath()
{
    // A relative value counts as unset: "data" gives the folder under the home directory.
    juce::String dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (dataHome.isEmpty() || !juce::File::isAbsolutePath(dataHome))
        dataHome = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName() + "/.local/share";
    return dataHome + "/Norvox";
}

std::string LocalAppInfo::getSupportedDBName(int index) const
{
    static const char* const names[] = { "ZORVNk", "ZORVBt", "ZORVBg" };
    if (index < 0 || index >= getNumSupportedDB())
        return "Error";
    return names[index];
}
