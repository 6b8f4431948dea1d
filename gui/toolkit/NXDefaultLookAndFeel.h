#pragma once
// The process's default look-and-feel, installed once by the editor's skins. JUCE asks the default
// look-and-feel for the typeface of every font, so this is where the families the pages ask for by
// name and Linux lacks ("Helvetica", "Arial", "Verdana") and the embedded families ("DINPro",
// "NorvoxTab" ...) become the embedded faces. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

class NXDefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Makes the one instance JUCE's default look-and-feel (once; later calls do nothing). */
    static void install();
    /** The families mapped to embedded faces that a system may not have. */
    static const juce::StringArray& mappedFamilies();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    /** The embedded face that stands for a family and style, or null when none does. */
    static juce::Typeface::Ptr embeddedTypeface(const juce::String& family, const juce::String& style);
};
