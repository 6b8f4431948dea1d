#pragma once
// The interface language of the process: chosen by the first instance, shared by all. Written
// without a lock, like the rest of the process-wide state: hosts create instances one at a time.

#include <juce_core/juce_core.h>

class NXLocalisedStrings
{
public:
    static const juce::String langStrings[2];

    /** Index into langStrings of the current language; -1 until one is chosen. */
    static int langType_;

    /** "Chinese" (in any case) selects Chinese; any other name English. */
    static void setLanguage(const juce::String& language);

    /** Records the language and loads its translation table, unless it is already current. */
    static void setLanguage(int index);

    /** The translation file of a language index. */
    static juce::File getTranslationFile(int index);
};
