#pragma once
// A generated sample library in a scratch installation of its own: the process's settings and
// product folders are moved to a temporary home (XDG_DATA_HOME), the library is written there and
// the settings key InstDir points at it; the streaming buffer size and the common set are set as the
// setup sets them on a musician's machine. Everything is deleted again with the object.

#include "ZorvLibraryMaker.h"
#include <juce_events/juce_events.h>
#include <memory>

class BenchLibrary
{
public:
    /** Must be made before anything asks for the application folders. */
    explicit BenchLibrary(const ZorvMakeOptions& options);
    ~BenchLibrary();

    /** The configuration file of a set. */
    std::string configPath(const std::string& setName) const;

    juce::File folder;
    std::vector<ZorvSetReport> reports;

private:
    juce::ScopedJuceInitialiser_GUI juceRunning;
    juce::File home;
};
