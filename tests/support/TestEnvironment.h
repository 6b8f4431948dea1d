#pragma once
// Every test run gets a fresh maker folder of its own (XDG_DATA_HOME), so tests never touch a
// user's settings and start from a known, empty installation.

#include <juce_core/juce_core.h>

namespace zorvtest
{
/** The maker folder of this test run ("<XDG_DATA_HOME>/Norvox"). */
juce::File makerFolder();

/** The product folder ("<maker>/ZORV"). */
juce::File productFolder();

/** A folder name of its own in the temp folder, not yet made: test programs run side by side share
    that folder, and a name checked free in one can be taken by another before it is made. */
juce::File freshTempFolder(const juce::String& prefix);

/** Writes a settings file of the product as a property list with the given key/value pairs. */
juce::File writeSettings(const juce::String& fileName, const juce::StringPairArray& keys);

/** The default tab a new instance loads, in the test's maker folder. */
juce::File defaultTab();

/** Puts the default tab (our demo tab, as run.sh installs it) into the maker folder; every test run
    starts with it. */
void installDefaultTab();

/** Removes both settings files. */
void removeSettings();

/** Keeps every line written to the framework's log while it lives. */
struct CapturedLog : juce::Logger
{
    CapturedLog() { juce::Logger::setCurrentLogger(this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.add(message); }
    juce::StringArray lines;
};
} // namespace zorvtest
