#include "shell/NXLocalisedStrings.h"
#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"
#include <iterator>

const juce::String NXLocalisedStrings::langStrings[2] = { "English", "Chinese" };
int NXLocalisedStrings::langType_ = -1;

namespace
{
// A translation table is a few hundred lines; anything far larger is not one of ours.
constexpr juce::int64 maxTranslationBytes = 4 * 1024 * 1024;

juce::String readTranslation(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxTranslationBytes)
        return {};
    return file.loadFileAsString();
}
} // namespace

juce::File NXLocalisedStrings::getTranslationFile(int index)
{
    return juce::File(LocalAppInfo::getInstance().getLocalisationPath())
        .getChildFile(index == 1 ? "Translation_CN.txt" : "Translation_EN.txt");
}

void NXLocalisedStrings::setLanguage(const juce::String& language)
{
    setLanguage(language.equalsIgnoreCase("Chinese") ? 1 : 0);
}

void NXLocalisedStrings::setLanguage(int index)
{
    // A language this build has no table for changes nothing.
    if (index < 0 || index >= static_cast<int>(std::size(langStrings)) || index == langType_)
        return;
    langType_ = index;
    NXProperty::setKey("info", LocalAppInfo::getInstance().getAppName(), "Language", langStrings[index]);
    // A missing file gives an empty table: every text then shows its key, which is English.
    juce::LocalisedStrings::setCurrentMappings(
        new juce::LocalisedStrings(readTranslation(getTranslationFile(index)), false));
}
