#pragma once
// Shared start-up of the fuzz targets: a private maker folder and the framework's runtime.

#include <cstdlib>
#include <juce_events/juce_events.h>

namespace zorvfuzz
{
inline juce::File initialise()
{
    static juce::File dataHome = [] {
        auto folder = juce::File::createTempFile("zorv-fuzz");
        folder.createDirectory();
        setenv("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    // Started once and never shut down: libFuzzer leaves through exit(), and a shutdown racing
    // the static destructors would free the framework's singletons twice.
    static const bool runtime = [] {
        juce::initialiseJuce_GUI();
        return true;
    }();
    juce::ignoreUnused(runtime);
    return dataHome;
}
} // namespace zorvfuzz
