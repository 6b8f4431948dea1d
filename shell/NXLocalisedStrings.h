#pragma once
#include <juce_core/juce_core.h>

/** The interface language of the process: chosen by the first instance, shared by all. */
class NXLocalisedStrings
{
public:
    /** -1 until a language is chosen; 0 English, 1 Chinese. */
    static int langType_;

    /** Switches to a language ("English" or "Chinese"), records it and loads its translation file. */
    static void setLanguage(const juce::String& language);
};
