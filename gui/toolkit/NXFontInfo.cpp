#include "gui/toolkit/NXFontInfo.h"
#include "gui/toolkit/NXDefaultLookAndFeel.h"

#include <BinaryDataFont.h>

namespace
{
float clampHeight(float height)
{
    return juce::jlimit(0.1f, 10000.0f, height);
}

/** The fallback when a family or style is neither embedded nor installed. macOS and Windows name
    their own; on Linux the embedded Helvetica face stands in for both. */
struct Fallback
{
    const char* family;
    const char* style;
    float height;
};
constexpr Fallback platformFallback()
{
#if JUCE_MAC
    return { "STHeiTi", "Light", 13.0f };
#elif JUCE_WINDOWS
    return { "SimSun", "Regular", 13.0f };
#else
    return { "Helvetica", "Regular", 13.0f };
#endif
}

/** The entry of a list that matches a name ignoring case, or an empty string. */
juce::String findIgnoringCase(const juce::StringArray& names, const juce::String& name)
{
    const int index = names.indexOf(name, true);
    return index >= 0 ? names[index] : juce::String();
}
} // namespace

NXFontInfo::NXFontInfo(const juce::String& familyName, const juce::String& styleName, float fontHeight)
    : family(familyName), style(styleName), height(fontHeight), fontIndex(embeddedSlot(familyName, styleName))
{
    if (fontIndex < 0)
        resolveOnSystem();
}

int NXFontInfo::embeddedSlot(const juce::String& familyName, const juce::String& styleName)
{
    static const std::pair<const char*, const char*> slots[] = {
        { "DINPro", "Regular" },     { "DINPro", "Medium" },        { "DINPro", "Bold" },
        { "Helvetica", "Regular" },  { "Helvetica", "Bold" },       { "HelveticaNeue LT 67 MdCn", "Regular" },
        { "FZHei-B01T", "Regular" }, { "FZDaHei-B02T", "Regular" },
    };
    for (int slot = 0; slot < static_cast<int>(std::size(slots)); ++slot) // exact and case-sensitive
        if (familyName == slots[slot].first && styleName == slots[slot].second)
            return slot;
    return familyName == "NorvoxTab" ? 8 : -1;
}

void NXFontInfo::resolveOnSystem()
{
    // The embedded faces the default look-and-feel maps ("Helvetica", "Arial", "Verdana") count as
    // installed: the font engine finds them by those names.
    auto families = juce::Font::findAllTypefaceNames();
    families.addArray(NXDefaultLookAndFeel::mappedFamilies());
    // The styles are asked of the family as the system spells it.
    if (const auto installed = findIgnoringCase(families, family); installed.isNotEmpty())
    {
        auto styles = juce::Font::findAllTypefaceStyles(installed);
        if (NXDefaultLookAndFeel::mappedFamilies().contains(installed))
            styles.addArray({ "Regular", "Bold" });
        if (findIgnoringCase(styles, style).isNotEmpty())
            return;
    }
    constexpr auto fallback = platformFallback();
    family = fallback.family;
    style = fallback.style;
    height = fallback.height;
}

juce::Font NXFontInfo::getFont() const
{
    if (fontIndex >= 0)
    {
        auto font = fts()[static_cast<size_t>(fontIndex)]; // a copy: the shared entry keeps height 14
        font.setHeight(clampHeight(height));
        return font;
    }
    return juce::Font(family, style, clampHeight(height));
}

NXFontInfo::EmbeddedFile NXFontInfo::slotData(int slot)
{
    static const EmbeddedFile files[numSlots] = {
        { BinaryDataFont::DINPro_Regular_otf, BinaryDataFont::DINPro_Regular_otfSize },
        { BinaryDataFont::DINPro_Medium_otf, BinaryDataFont::DINPro_Medium_otfSize },
        { BinaryDataFont::DINPro_Bold_otf, BinaryDataFont::DINPro_Bold_otfSize },
        { BinaryDataFont::Helvetica_Regular_ttf, BinaryDataFont::Helvetica_Regular_ttfSize },
        { BinaryDataFont::Helvetica_Bold_ttf, BinaryDataFont::Helvetica_Bold_ttfSize },
        { BinaryDataFont::HelveticaNeue_LT_67_MdCn_ttf, BinaryDataFont::HelveticaNeue_LT_67_MdCn_ttfSize },
        // One Chinese face serves both Chinese slots: embedding it twice would add megabytes for nothing.
        { BinaryDataFont::FZHei_B01T_ttf, BinaryDataFont::FZHei_B01T_ttfSize },
        { BinaryDataFont::FZHei_B01T_ttf, BinaryDataFont::FZHei_B01T_ttfSize },
        { BinaryDataFont::NorvoxTab_ttf, BinaryDataFont::NorvoxTab_ttfSize },
    };
    return slot >= 0 && slot < numSlots ? files[slot] : EmbeddedFile {};
}

const std::array<juce::Font, NXFontInfo::numSlots>& NXFontInfo::fts()
{
    static const auto table = []
    {
        std::array<juce::Font, numSlots> fonts;
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto file = slotData(slot);
            fonts[static_cast<size_t>(slot)] =
                juce::Font(juce::Typeface::createSystemTypefaceFor(file.data, static_cast<size_t>(file.size)))
                    .withHeight(14.0f)
                    .withHorizontalScale(1.0f);
        }
        return fonts;
    }();
    return table;
}
