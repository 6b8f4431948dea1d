#pragma once
// Installation-wide settings: small per-product key/value files ("info", "inst") kept in the form
// of the platform (NXSettingsBackend). The plug-in never creates these files: an install step does;
// a key can only be changed in, or added to, a file that exists.
//
// Each call reads (and setKey rewrites) the whole file on the caller's thread, never the audio thread.

#include <functional>
#include <juce_core/juce_core.h>

class NXProperty
{
public:
    /** The value of a key as text, or "FileNotFound" / "KeyNotFound". */
    static juce::var readKey(const juce::String& fileName, const juce::String& productName, const juce::String& key);

    /** Reads a settings file once and answers each key as readKey would have at that moment: for a
        caller that reads many keys at a time. */
    using KeyReader = std::function<juce::var(const juce::String& key)>;
    static KeyReader readFile(const juce::String& fileName, const juce::String& productName);

    /** Replaces or appends a key; does nothing when the file is missing or unreadable. */
    static void setKey(const juce::String& fileName, const juce::String& productName, const juce::String& key,
                       const juce::String& value);

    /** Where a settings file of a product lives. */
    static juce::File getSettingsFile(const juce::String& fileName, const juce::String& productName);

    /** Reads a key as an integer; the "NotFound" markers and non-numbers read as 0. */
    static int readIntKey(const juce::String& fileName, const juce::String& productName, const juce::String& key);
};
