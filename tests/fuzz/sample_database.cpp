// A sample library's configuration files come from a folder the user points us at. The fuzzed bytes
// are the database XML, encoded as the library does, beside real packed files of a small set.
#include "FuzzEnvironment.h"
#include "ZorvDBConfig.h"
#include "ZorvLibraryMaker.h"
#include "engine/NXSamplePool.h"

namespace
{
juce::File library;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    library = zorvfuzz::initialise().getChildFile("library");
    ZorvMakeOptions options;
    options.tagged = true;
    options.sets = { "ZORVNk" };
    ZorvLibraryMaker::make(library, options);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto xml = juce::String::fromUTF8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const auto config = library.getChildFile(ZorvDBConfig::fileNameFor("ZORVNk"));
    config.replaceWithText(ZorvDBConfig::encode(xml));
    auto& pool = *NXSamplePool::getInstance();
    if (pool.addDB(config.getFullPathName().toStdString(), "ZORVNk", 512, nullptr) == 0)
        pool.removeDB("ZORVNk");
    return 0;
}
