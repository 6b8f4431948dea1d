#include "base/NXLocalisedStrings.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "base/NXSafeXml.h"
#include <ZorvTranslations.h>
#include <iterator>

const juce::String NXLocalisedStrings::langStrings[2] = { "English", "Chinese" };
int NXLocalisedStrings::langType_ = -1;

namespace
{
// A translation table is a few hundred lines; anything far larger is not one of ours.
constexpr juce::int64 maxTranslationBytes = 4 * 1024 * 1024;

/** Whether a line that opens a quote holds the four quotes of "text" = "translation" (a quote after
    a backslash does not count). The framework's reader looks for them one after the other and runs
    past the end of a line that holds fewer. */
bool isCompleteEntry(const juce::String& line)
{
    int quotes = 0;
    juce::juce_wchar last = 0;
    for (auto c = line.getCharPointer(); !c.isEmpty();)
    {
        const auto character = c.getAndAdvance();
        if (character == '"' && last != '\\')
            ++quotes;
        last = character;
    }
    return quotes >= 4;
}

/** A table that is there but cannot be taken is refused as a whole and said so: the texts then
    stay as they are without a table (English), as they do when there is no file. */
juce::String refuse(const juce::File& file, const juce::String& why)
{
    juce::Logger::writeToLog("Translation table refused, the interface stays in English: " + file.getFullPathName() +
                             " " + why);
    return {};
}

/** The English table as built into the plug-in: every text of the pages, also where no localisation
    folder was installed (the keys alone are identifiers that overlap their fields). */
juce::String embeddedEnglish()
{
    return juce::String::fromUTF8(BinaryDataText::Translation_EN_txt, BinaryDataText::Translation_EN_txtSize);
}

juce::String readTranslation(const juce::File& file)
{
    if (!file.exists())
        return {};
    juce::MemoryBlock bytes;
    if (!NXSafeXml::isRegularFile(file) || file.getSize() > maxTranslationBytes)
        return refuse(file, "is not a regular file of at most 4 MB");
    if (!file.loadFileAsData(bytes))
        return refuse(file, "cannot be read");
    if (!NXSafeXml::isAcceptable(bytes.getData(), bytes.getSize(), maxTranslationBytes))
        return refuse(file, "is not UTF-8 text (a damaged file, or saved in another encoding)");
    juce::StringArray lines;
    lines.addLines(
        juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), static_cast<int>(bytes.getSize())));
    juce::StringArray kept;
    for (const auto& line : lines)
        if (!line.trim().startsWithChar('"') || isCompleteEntry(line.trim()))
            kept.add(line);
    return kept.joinIntoString("\n");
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
    const auto file = getTranslationFile(index);
    juce::LocalisedStrings::setCurrentMappings(
        new juce::LocalisedStrings(file.existsAsFile() ? readTranslation(file) : embeddedEnglish(), false));
}
