#pragma once
// Small sample libraries for the host tests: the sustain groups of a set, so that the plug-in loads
// its set as an installation would, and fast.

#include "TestEnvironment.h"
#include "ZorvLibraryMaker.h"
#include "tools/zorv-render/OfflineHost.h"
#include <gtest/gtest.h>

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

/** The demo library's default set, complete, as run.sh installs it. */
inline juce::File demoLibrary()
{
    auto folder = makerFolder().getChildFile("demo-library");
    if (!folder.getChildFile("ZORVNk_DBConfig.cf").existsAsFile())
    {
        ZorvMakeOptions options;
        options.sets = { "ZORVNk", "ZORVCm" };
        for (const auto& report : ZorvLibraryMaker::make(folder, options))
            EXPECT_TRUE(report.ok) << report.setName;
    }
    return folder;
}

/** Fresh settings with MIDI out on (the tests read what the plug-in played) and a library of one set. */
inline void installMidiOutSettings(const std::string& setName)
{
    removeSettings();
    juce::StringPairArray info;
    info.set("midiOut", "true");
    writeSettings("info", info);
    juce::StringPairArray inst;
    inst.set("InstDir", hostLibraryOf(setName).getFullPathName());
    writeSettings("inst", inst);
}

/** Names a library folder as InstDir in the settings file "inst". */
inline void installLibraryFolder(const juce::File& folder)
{
    juce::StringPairArray inst;
    inst.set("InstDir", folder.getFullPathName());
    writeSettings("inst", inst);
}

/** Fresh settings naming a library, and a plug-in loaded with them at a rate, given time to load
    its set on its own thread (a busy machine is slow). */
inline std::unique_ptr<OfflineHost> hostWithLibrary(const juce::File& library, const juce::File& plugin, double rate)
{
    removeSettings();
    writeSettings("info", {});
    installLibraryFolder(library);
    auto host = std::make_unique<OfflineHost>(rate, 256);
    host->setSettleSeconds(3.0);
    const auto loaded = host->load(plugin);
    EXPECT_TRUE(loaded.wasOk()) << loaded.getErrorMessage();
    return host;
}
} // namespace zorvtest
