// The embedded faces, the font descriptors and the default look-and-feel's family mapping.
#include "gui/toolkit/NXDefaultLookAndFeel.h"
#include "gui/toolkit/NXFontInfo.h"
#include "gui/toolkit/NXLookAndFeelV1.h"

#include <gtest/gtest.h>

// A slot is found only when family and style both match exactly. -1 marks a request without one,
// whether only the case differs ("dinpro") or a known family lacks the style ("DINPro" with
// "Light").
TEST(Fonts, DescriptorsResolveToTheirSlotsExactlyAndCaseSensitively)
{
    struct Case
    {
        const char* family;
        const char* style;
        int slot;
    };
    const Case cases[] = {
        { "DINPro", "Regular", 0 },     { "DINPro", "Medium", 1 },        { "DINPro", "Bold", 2 },
        { "Helvetica", "Regular", 3 },  { "Helvetica", "Bold", 4 },       { "HelveticaNeue LT 67 MdCn", "Regular", 5 },
        { "FZHei-B01T", "Regular", 6 }, { "FZDaHei-B02T", "Regular", 7 }, { "NorvoxTab", "Bold", 8 },
        { "NorvoxTab", "", 8 },         { "dinpro", "regular", -1 },      { "DINPro", "Light", -1 },
        { "Helvetica", "Italic", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NXFontInfo(c.family, c.style, 20.0f).fontIndex, c.slot) << c.family << "/" << c.style;
}

// The fallback replaces the whole request, not just the part that failed: "DINPro" with "Light"
// ends as Helvetica Regular at 13, although other styles of DINPro have slots.
TEST(Fonts, UnknownFamiliesAndStylesFallBackWithTheFallbacksHeight)
{
    for (auto [family, style] :
         { std::pair { "No Such Family", "Regular" }, { "DejaVu Sans", "Ultra Wide" }, { "DINPro", "Light" } })
    {
        const NXFontInfo info(family, style, 40.0f);
        EXPECT_EQ(info.fontIndex, -1);
        EXPECT_EQ(info.family, "Helvetica") << family;
        EXPECT_EQ(info.style, "Regular");
        EXPECT_EQ(info.height, 13.0f) << "the fallback height replaces even a larger request";
    }
    // This part needs DejaVu Sans with a Book style to be found where the test runs. The family
    // keeps the spelling of the request, and the requested height stays.
    const NXFontInfo installed("dejavu sans", "BOOK", 20.0f);
    EXPECT_EQ(installed.family, "dejavu sans") << "installed families and styles are found ignoring case";
    EXPECT_EQ(installed.height, 20.0f);
}

TEST(Fonts, GetFontSetsTheHeightOnACopyAndClampsIt)
{
    const NXFontInfo condensed("HelveticaNeue LT 67 MdCn", "Regular", 18.0f);
    EXPECT_EQ(condensed.getFont().getHeight(), 18.0f);
    // The table is shared by every user of a slot, so a height must never be set on its entry:
    // slot 5 still has 14 after 18 was handed out.
    EXPECT_EQ(NXFontInfo::fts()[5].getHeight(), 14.0f);
    // Heights are held between 0.1 and 10000, so 0.01 rises to the lower limit and 50000 drops to
    // the upper one.
    EXPECT_EQ(NXFontInfo("DINPro", "Bold", 0.01f).getFont().getHeight(), 0.1f);
    EXPECT_EQ(NXFontInfo("DINPro", "Bold", 50000.0f).getFont().getHeight(), 10000.0f);
    EXPECT_EQ(NXFontInfo("No Such Family", "Regular", 20.0f).getFont().getHeight(), 13.0f);
}

TEST(Fonts, EveryEmbeddedFaceLoadsAndTheTabFaceHasEveryGlyphTheTabUses)
{
    for (int slot = 0; slot < NXFontInfo::numSlots; ++slot)
    {
        auto face = NXFontInfo::fts()[static_cast<size_t>(slot)].getTypefacePtr();
        ASSERT_NE(face, nullptr) << slot;
        EXPECT_GT(face->getStringWidth("0"), 0.0f) << slot;
    }
    EXPECT_EQ(NXFontInfo::fts()[6].getTypefaceName(), NXFontInfo::fts()[7].getTypefaceName())
        << "one Chinese face for both slots";
    EXPECT_GT(NXFontInfo::fts()[6].getTypefacePtr()->getStringWidth(juce::CharPointer_UTF8("\xe4\xb8\xad")), 0.0f);

    auto tab = NXFontInfo::fts()[8].getTypefacePtr();
    EXPECT_EQ(tab->getName(), "NorvoxTab");
    for (auto glyph : juce::String("s0123456789FGHIJefghi:;<mnopqrtuvwxy"))
    {
        juce::Path outline;
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        tab->getGlyphPositions(juce::String::charToString(glyph), glyphs, offsets);
        // One character must give exactly one glyph, otherwise glyphs[0] below would be missing or
        // show only part of it.
        ASSERT_EQ(glyphs.size(), 1);
        tab->getOutlineForGlyph(glyphs[0], outline);
        EXPECT_FALSE(outline.isEmpty()) << "no outline for '" << juce::String::charToString(glyph) << "'";
    }
}

TEST(Fonts, TheDefaultLookAndFeelMapsHelveticaArialAndVerdanaToEmbeddedFaces)
{
    // The install has to come first, because juce::Font asks the default look-and-feel for the
    // typeface behind a family name. Most checks compare typeface pointers, which proves that the
    // very object in the slot is used and not another face of the same name.
    NXDefaultLookAndFeel::install();
    const auto& fonts = NXFontInfo::fts();
    EXPECT_EQ(juce::Font("Helvetica", 8.5f, juce::Font::plain).getTypefacePtr(), fonts[3].getTypefacePtr());
    EXPECT_EQ(juce::Font("Arial", 12.0f, juce::Font::bold).getTypefacePtr(), fonts[4].getTypefacePtr());
    EXPECT_EQ(juce::Font("Verdana", 12.0f, juce::Font::plain).getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_EQ(juce::Font("DINPro", "Medium", 16.0f).getTypefacePtr(), fonts[1].getTypefacePtr());
    EXPECT_EQ(NXLookAndFeelV1::tabFontInfo().getFont().getTypefacePtr(), fonts[8].getTypefacePtr());
}
