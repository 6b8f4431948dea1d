/*
 * Supplies the embedded typefaces at a pixel height and draws fitted, centred text with them.
 */
#include "PictureText.h"

#include <BinaryDataFont.h>

namespace PictureText
{
juce::Font font(Weight weight, float height)
{
    // Built on the first call and kept for later ones. Weight is the index, so the order here must
    // match the enum.
    static const juce::Typeface::Ptr faces[] = {
        juce::Typeface::createSystemTypefaceFor(BinaryDataFont::DINPro_Regular_otf,
                                                BinaryDataFont::DINPro_Regular_otfSize),
        juce::Typeface::createSystemTypefaceFor(BinaryDataFont::DINPro_Medium_otf,
                                                BinaryDataFont::DINPro_Medium_otfSize),
        juce::Typeface::createSystemTypefaceFor(BinaryDataFont::DINPro_Bold_otf, BinaryDataFont::DINPro_Bold_otfSize),
    };
    return juce::Font(faces[static_cast<int>(weight)]).withHeight(height);
}

void draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
          juce::Colour colour, int lines)
{
    g.setColour(colour);
    g.setFont(font);
    // 0.7 is the narrowest horizontal squeeze allowed, 70 percent of the normal width.
    g.drawFittedText(text, area.toNearestInt(), juce::Justification::centred, lines, 0.7f);
}
} // namespace PictureText
