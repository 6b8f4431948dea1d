#pragma once
// Settings files as the framework's XML properties files ("<documents>/Norvox/<product folder>/
// Configs/<product>_<file>.xml": a PROPERTIES root with one VALUE element per key, the key in its
// "name" attribute and the text in its "val" attribute). The Windows build's form; it is plain JUCE,
// so it runs and is tested on Linux too.
//
// Every call holds the file's inter-process lock from its first read to its last write, and one
// lock of this process around that, so that two instances (of this process or of another) that
// set different keys at once both keep their change.

#include "base/NXSettingsBackend.h"

class NXPropertiesFileSettings final : public NXSettingsBackend
{
public:
    juce::File getSettingsFile(const juce::String& fileName, const juce::String& productName) const override;
    Reading readKey(const juce::String& fileName, const juce::String& productName,
                    const juce::String& key) const override;
    /** A key that is new or whose text changes is written at once; the same text writes nothing. */
    Status setKey(const juce::String& fileName, const juce::String& productName, const juce::String& key,
                  const juce::String& value) const override;

    /** How long a call waits for another process that holds the file's lock. */
    static constexpr int lockTimeoutMs = 2000;
};
