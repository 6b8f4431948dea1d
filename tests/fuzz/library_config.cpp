// A sample set's configuration file as it lies on disk, before any decoding: the fuzzed bytes are
// the file itself (the database XML inside it is fuzzed by sample_database). Whatever the byte count
// in front claims and whatever the text holds, the loader refuses it with a code or reads it.
#include "FuzzEnvironment.h"
#include "engine/NXDBLoader.h"

namespace
{
juce::File folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = zorvfuzz::scratchFolder("config");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto config = folder.getChildFile("ZORVNk_DBConfig.cf");
    config.replaceWithData(data, size);
    NXDBLoader::Settings settings;
    settings.setName = "ZORVNk";
    settings.libraryFolder = folder.getFullPathName().toStdString();
    settings.scratchFolder = folder.getChildFile("scratch");
    settings.headLength = 256;
    NXDBLoader loader(settings);
    const int code = loader.load(config);
    if (code < NXDBLoader::loaded || code > NXDBLoader::configMissing)
        __builtin_trap();
    return 0;
}
