#pragma once
// Settings files as XML property lists ("<maker folder>/<product>/Configs/com.norvox.<product>.
// <file>.plist"): a dict whose children alternate between a key element and a string element. The
// Linux build's form. No lock: a rewrite goes through a temporary file and a rename, so a
// concurrent reader sees the old or the new file.

#include "base/NXSettingsBackend.h"

class NXPlistSettings final : public NXSettingsBackend
{
public:
    juce::File getSettingsFile(const juce::String& fileName, const juce::String& productName) const override;
    Reading readKey(const juce::String& fileName, const juce::String& productName,
                    const juce::String& key) const override;
    KeyReader readFile(const juce::String& fileName, const juce::String& productName) const override;
    Status setKey(const juce::String& fileName, const juce::String& productName, const juce::String& key,
                  const juce::String& value) const override;
};
