// The settings files are plain files a user or another program may damage: the same bytes as the
// property list of the Linux build and as the XML properties file of the Windows build.
#include "FuzzEnvironment.h"
#include "base/NXPlistSettings.h"
#include "base/NXPropertiesFileSettings.h"
#include <cstdlib>

namespace
{
const NXPlistSettings plist;
const NXPropertiesFileSettings propertiesFile;
const NXSettingsBackend* const forms[] = { &plist, &propertiesFile };
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const auto home = zorvfuzz::initialise();
    // The properties files live under the documents folder of HOME: a private one.
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    for (const auto* backend : forms)
        backend->getSettingsFile("info", "ZORV").getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const auto* backend : forms)
    {
        backend->getSettingsFile("info", "ZORV").replaceWithData(data, size);
        backend->readKey("info", "ZORV", "BufSize");
        backend->setKey("info", "ZORV", "Language", "English");
        backend->readKey("info", "ZORV", "Language");
    }
    return 0;
}
