#include "BenchLibrary.h"
#include "ZorvDBConfig.h"
#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"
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
    // One thread: the musical synthesis builds STK filters, and STK's process-wide list of them
    // (kept for sample-rate changes) is not safe to grow from several threads at once.
    auto oneThread = options;
    oneThread.threads = 1;
    reports = ZorvLibraryMaker::make(folder, oneThread);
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
