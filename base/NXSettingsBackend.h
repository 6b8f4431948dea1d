#pragma once
// Where and how the per-product settings files are kept: a macOS-style property list (the Linux
// build's form) or the framework's XML properties file under the documents folder (the Windows
// build's form). NXProperty reads and writes through the form of the platform it was built for.
//
// Settings files are outside input: a missing, unreadable or damaged file gives a status and is
// never replaced by one holding fewer keys. Calls run on the caller's thread (never the audio
// thread) and read the file anew each time.

#include <functional>
#include <juce_core/juce_core.h>

class NXSettingsBackend
{
public:
    enum class Status
    {
        ok,
        fileNotFound, // no file at the path (a folder there counts as none)
        keyNotFound,  // the file holds no such key
        damaged,      // the file is there but is no settings file of this form: it is left as it is
        notWritten,   // the change could not be written
        busy          // another process held the file's lock too long: nothing was read or written
    };

    struct Reading
    {
        Status status = Status::ok;
        juce::String value; // the stored text when status is ok
    };

    virtual ~NXSettingsBackend() = default;

    /** Where the settings file of a product lives. */
    virtual juce::File getSettingsFile(const juce::String& fileName, const juce::String& productName) const = 0;
    /** The stored text of a key. */
    virtual Reading readKey(const juce::String& fileName, const juce::String& productName,
                            const juce::String& key) const = 0;
    using KeyReader = std::function<Reading(const juce::String& key)>;
    /** Reads the file once and answers each key as readKey would have at that moment: for a caller
        that reads many keys at a time. This default reads the file again for each key. */
    virtual KeyReader readFile(const juce::String& fileName, const juce::String& productName) const;
    /** Sets a key in an existing file; a missing or damaged file is left untouched. */
    virtual Status setKey(const juce::String& fileName, const juce::String& productName, const juce::String& key,
                          const juce::String& value) const = 0;

    /** The form of the platform this build is for. */
    static const NXSettingsBackend& forThisPlatform();

    /** Says once per file and reason (in the log) that a settings file is refused: its keys then read
        as missing, and it is not written. */
    static void reportRefused(const juce::File& file, const juce::String& why);

    /** The folder a product's settings live under: an extension product ("_ext" anywhere in its
        name, in any case) uses the folder of the product it extends, the part before its first "_". */
    static juce::String productFolderName(const juce::String& productName);
};
