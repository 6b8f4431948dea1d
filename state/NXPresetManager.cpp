#include "state/NXPresetManager.h"
#include "shell/NXSafeXml.h"

NXPresetManager::NXPresetManager(const juce::String& wildcard, std::function<void(const juce::XmlElement&)> applyState)
    : apply(std::move(applyState))
{
    for (auto pattern : juce::StringArray::fromTokens(wildcard, ";", {}))
        extensions.add(pattern.trim().fromFirstOccurrenceOf("*.", false, false));
}

bool NXPresetManager::loadPreset(const juce::String& path)
{
    auto document = NXSafeXml::parseFile(juce::File(path));
    if (document == nullptr || !apply)
        return false;
    apply(*document);
    usePreset(path, true);
    return true;
}

void NXPresetManager::usePreset(const juce::String& path, bool announce)
{
    currentPath = path;
}
