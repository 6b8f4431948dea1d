#pragma once
// Shared start-up of the fuzz targets: a private maker folder and the framework's runtime.

#include <cstdlib>
#include <juce_events/juce_events.h>

namespace zorvfuzz
{
inline juce::File& dataHome()
{
    static juce::File folder = juce::File::createTempFile("zorv-fuzz");
    return folder;
}

inline juce::File initialise()
{
    static const bool folderReady = []
    {
        dataHome().createDirectory();
        setenv("XDG_DATA_HOME", dataHome().getFullPathName().toRawUTF8(), 1);
        // libFuzzer ends the process through exit(): the folder goes with it.
        std::atexit([] { dataHome().deleteRecursively(); });
        return true;
    }();
    // Started once and never shut down: libFuzzer leaves through exit(), and a shutdown racing
    // the static destructors would free the framework's singletons twice.
    static const bool runtime = []
    {
        juce::initialiseJuce_GUI();
        return true;
    }();
    juce::ignoreUnused(folderReady, runtime);
    return dataHome();
}

/** Starts up as initialise does and gives a fresh folder of that name in the private folder, for
    the files a target writes. */
inline juce::File scratchFolder(const char* name)
{
    auto folder = initialise().getChildFile(name);
    folder.createDirectory();
    return folder;
}
} // namespace zorvfuzz
