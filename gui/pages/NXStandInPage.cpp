/*
 * Draws a plain gradient panel with a line along its top edge and the component's own name centred
 * on it, all sized from the current bounds.
 */
#include "gui/pages/NXStandInPage.h"
#include "gui/toolkit/NXPalette.h"

NXStandInPage::NXStandInPage(const juce::String& name, int width, int height, bool builtWithOpenGL)
    : builtWithOpenGL_(builtWithOpenGL)
{
    setName(name);
    setSize(width, height);
    // Opaque: a slide shows the page's own picture, not whatever lay below it.
    setOpaque(true);
}

void NXStandInPage::paint(juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(NXPalette::Image::standInTop), 0.0f,
                                                     juce::Colour(NXPalette::Image::standInBottom), area.getBottom()));
    // Must cover the full bounds, because JUCE draws nothing behind an opaque component.
    g.fillRect(area);
    g.setColour(juce::Colour(NXPalette::Image::standInEdge));
    g.drawHorizontalLine(0, 0.0f, area.getRight());
    g.setColour(juce::Colour(NXPalette::Image::standInText));
    g.setFont(juce::Font(18.0f));
    // Translating at each paint keeps the stored name as the untranslated key.
    g.drawText(juce::translate(getName()), getLocalBounds(), juce::Justification::centred, false);
}
