// The settings files are plain files a user or another program may damage.
#include "FuzzEnvironment.h"
#include "shell/NXProperty.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorvfuzz::initialise();
    NXProperty::getSettingsFile("info", "ZORV").getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = NXProperty::getSettingsFile("info", "ZORV");
    file.replaceWithData(data, size);
    NXProperty::readKey("info", "ZORV", "BufSize");
    NXProperty::setKey("info", "ZORV", "Language", "English");
    NXProperty::readKey("info", "ZORV", "Language");
    return 0;
}
