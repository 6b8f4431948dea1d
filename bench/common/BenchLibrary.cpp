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
    const auto settings = NXProperty::getSettingsFile("inst", appName);
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText("<plist version=\"1.0\"><dict></dict></plist>");
    NXProperty::setKey("inst", appName, "InstDir", folder.getFullPathName());
}

BenchLibrary::~BenchLibrary()
{
    home.deleteRecursively();
}

std::string BenchLibrary::configPath(const std::string& setName) const
{
    return folder.getChildFile(ZorvDBConfig::fileNameFor(setName)).getFullPathName().toStdString();
}
