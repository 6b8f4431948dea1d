/*
 * Sets up a throwaway installation in order of dependence: the temporary home and XDG_DATA_HOME
 * come first, while the members are initialised, so that the library and settings written in the
 * constructor body come after the move. The destructor removes the whole tree by its root.
 */
#include "BenchLibrary.h"
#include "ZorvDBConfig.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include <cstdlib>

namespace
{
juce::File makeHome()
{
    auto home = juce::File::createTempFile("zorv-bench-home");
    home.createDirectory();
    setenv("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

BenchLibrary::BenchLibrary(const ZorvMakeOptions& options) : home(makeHome())
{
    folder = home.getChildFile("library");
    reports = ZorvLibraryMaker::make(folder, options);
    const auto appName = LocalAppInfo::getInstance().getAppName();
    for (const auto* fileName : { "inst", "info" })
    {
        const auto settings = NXProperty::getSettingsFile(fileName, appName);
        settings.getParentDirectory().createDirectory();
        // Has to come before the setKey calls, as it replaces whatever the file holds with an
        // empty dictionary.
        settings.replaceWithText("<plist version=\"1.0\"><dict></dict></plist>");
    }
    NXProperty::setKey("inst", appName, "InstDir", folder.getFullPathName());
    // As the setup writes them: without them an instance streams from heads eight times as long
    // and leaves the common set out.
    NXProperty::setKey("info", appName, "BufSize", "8192");
    NXProperty::setKey("info", appName, "HasCmInst", "1");
}

BenchLibrary::~BenchLibrary()
{
    home.deleteRecursively();
}

std::string BenchLibrary::configPath(const std::string& setName) const
{
    return folder.getChildFile(ZorvDBConfig::fileNameFor(setName)).getFullPathName().toStdString();
}
