#pragma once
// Small sample libraries for the host tests: the sustain groups of a set, so that the plug-in loads
// its set as an installation would, and fast.

#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"

namespace zorvtest
{
/** Writes (once per folder and process) a library holding only the given sets; returns its folder. */
inline juce::File hostLibraryOf(const std::vector<std::string>& setNames)
{
    juce::String name("host-library");
    for (const auto& setName : setNames)
        name << "-" << juce::String(setName);
    auto made = makerFolder().getChildFile(name);
    if (!made.getChildFile(setNames.back() + "_DBConfig.cf").existsAsFile())
    {
        ZorvMakeOptions options;
        options.tagged = true;
        options.sets = setNames;
        options.onlyGroups = { 83, 84, 85, 86, 87, 88 };
        ZorvLibraryMaker::make(made, options);
    }
    return made;
}

inline juce::File hostLibraryOf(const std::string& setName)
{
    return hostLibraryOf(std::vector<std::string> { setName });
}

/** The sustain groups of the musical (untagged) default set, so that every note's sound and pitch
    can be measured. */
inline juce::File musicalHostLibrary()
{
    auto folder = makerFolder().getChildFile("pitch-library");
    if (!folder.getChildFile("ZORVNk_DBConfig.cf").existsAsFile())
    {
        ZorvMakeOptions options;
        options.sets = { "ZORVNk" };
        options.onlyGroups = { 83, 84, 85, 86, 87, 88 };
        ZorvLibraryMaker::make(folder, options);
    }
    return folder;
}

/** Names a library folder as InstDir in the settings file "inst". */
inline void installLibraryFolder(const juce::File& folder)
{
    juce::StringPairArray inst;
    inst.set("InstDir", folder.getFullPathName());
    writeSettings("inst", inst);
}
} // namespace zorvtest
