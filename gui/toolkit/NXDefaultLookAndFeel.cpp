/*
 * Answers font requests with embedded typefaces by matching the family name, then the style. A
 * request that matches no family falls through to the stock JUCE look-and-feel. Installing makes
 * one static instance the default and drops typefaces cached earlier.
 */
#include "gui/toolkit/NXDefaultLookAndFeel.h"
#include "gui/toolkit/NXFontInfo.h"

#include <BinaryDataFont.h>

namespace
{
juce::Typeface::Ptr dejaVuSans()
{
    // Built from the embedded data on the first request and shared from then on.
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor(
        BinaryDataFont::DejaVuSans_ttf, static_cast<size_t>(BinaryDataFont::DejaVuSans_ttfSize));
    return face;
}

juce::Typeface::Ptr slotFace(int slot)
{
    return NXFontInfo::fts()[static_cast<size_t>(slot)].getTypefacePtr();
}
} // namespace

void NXDefaultLookAndFeel::install()
{
    static NXDefaultLookAndFeel instance;
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &instance)
        return;
    juce::LookAndFeel::setDefaultLookAndFeel(&instance);
    // Typefaces looked up before were resolved without the mapping.
    juce::Typeface::clearTypefaceCache();
}

const juce::StringArray& NXDefaultLookAndFeel::mappedFamilies()
{
    static const juce::StringArray families { "Helvetica", "Arial", "Verdana" };
    return families;
}

juce::Typeface::Ptr NXDefaultLookAndFeel::embeddedTypeface(const juce::String& family, const juce::String& style)
{
    // A substring test, so "Bold Italic" also counts as bold; the italic part has no effect on the
    // choice.
    const bool bold = style.containsIgnoreCase("Bold");
    if (family.equalsIgnoreCase("Helvetica") || family.equalsIgnoreCase("Arial"))
        return slotFace(bold ? 4 : 3);
    if (family.equalsIgnoreCase("Verdana"))
        return dejaVuSans();
    // Bold is tested before Medium, and any other style gets slot 0. Unlike the three names above,
    // this and the following families must match in exact case.
    if (family == "DINPro")
        return slotFace(bold ? 2 : style.containsIgnoreCase("Medium") ? 1 : 0);
    if (family == "HelveticaNeue LT 67 MdCn")
        return slotFace(5);
    if (family == "FZHei-B01T" || family == "FZDaHei-B02T")
        return slotFace(6);
    if (family == "NorvoxTab")
        return slotFace(8);
    return nullptr;
}

juce::Typeface::Ptr NXDefaultLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    if (auto face = embeddedTypeface(font.getTypefaceName(), font.getTypefaceStyle()))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont(font);
}
