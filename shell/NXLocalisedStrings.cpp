#include "shell/NXLocalisedStrings.h"
#include "shell/LocalAppInfo.h"
#include "shell/NXProperty.h"

int NXLocalisedStrings::langType_ = -1;

void NXLocalisedStrings::setLanguage(const juce::String& language)
{
    const int index = language == "Chinese" ? 1 : 0;
    if (index == langType_)
        return;
    langType_ = index;
    auto& info = LocalAppInfo::getInstance();
    NXProperty::setKey("info", info.getAppName(), "Language", language);
    const juce::File translation(info.getLocalisationPath() + (index == 0 ? "/Translation_EN.txt" : "/Translation_CN.txt"));
    if (translation.existsAsFile())
        juce::LocalisedStrings::setCurrentMappings(new juce::LocalisedStrings(translation, false));
}
