#pragma once
// A small tagged sample library for the host tests: the sustain groups of one set, so that the
// plug-in loads its set as an installation would, and fast.

#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"

namespace zorvtest
{
/** Writes (once per folder and process) a library holding only setName; returns its folder. */
inline juce::File hostLibraryOf(const std::string& setName)
{
    auto made = makerFolder().getChildFile("host-library-" + juce::String(setName));
    if (!made.getChildFile(setName + "_DBConfig.cf").existsAsFile())
    {
        ZorvMakeOptions options;
        options.tagged = true;
        options.sets = { setName };
        options.onlyGroups = { 83, 84, 85, 86, 87, 88 };
        ZorvLibraryMaker::make(made, options);
    }
    return made;
}

/** Names a library folder as InstDir in the settings file "inst". */
inline void installLibraryFolder(const juce::File& folder)
{
    juce::StringPairArray inst;
    inst.set("InstDir", folder.getFullPathName());
    writeSettings("inst", inst);
}
} // namespace zorvtest
