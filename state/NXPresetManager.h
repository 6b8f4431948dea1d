#pragma once
// Lists the preset files of one kind and keeps the current one. (Least form: the current path and
// the global preset's load; listings come with the preset browser.)

#include <juce_core/juce_core.h>
#include <functional>

class NXPresetManager
{
public:
    /** wildcard: "*.ext" patterns separated by ';'. applyState: what loading a preset document does. */
    NXPresetManager(const juce::String& wildcard, std::function<void(const juce::XmlElement&)> applyState = {});

    /** The extensions of the wildcard, without their "*." prefix. */
    const juce::StringArray& getExtensions() const noexcept { return extensions; }

    /** Parses a preset file and applies it; false, and nothing changed, when it is not a readable document. */
    bool loadPreset(const juce::String& path);

    /** Makes a preset current by path; announces it when asked. */
    void usePreset(const juce::String& path, bool announce);

    const juce::String& getCurrentPreset() const noexcept { return currentPath; }

private:
    juce::StringArray extensions;
    std::function<void(const juce::XmlElement&)> apply;
    juce::String currentPath;
};
