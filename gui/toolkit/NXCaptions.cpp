/*
 * Paints captions and meter scales for controls from the bounds those controls currently have, so
 * the text follows the layout without components of its own. The bounds are in the parent's
 * coordinates, so the Graphics passed in must be the parent's.
 */
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXFontInfo.h"
#include "gui/toolkit/NXPalette.h"

namespace NXCaptions
{
juce::Rectangle<int> areaOf(const Caption& caption, float height)
{
    const auto b = caption.control->getBounds();
    const int h = juce::roundToInt(height) + 2;
    // The area is 8 pixels wider than the control on each side but at least 44 wide: a 20-pixel
    // control gets 44, a 60-pixel one 76.
    const int w = juce::jmax(b.getWidth() + 16, 44);
    switch (caption.place)
    {
    case Place::above:
        return { b.getCentreX() - w / 2, b.getY() - h - 1, w, h };
    case Place::below:
        return { b.getCentreX() - w / 2, b.getBottom() + 1, w, h };
    case Place::left:
        return { b.getX() - 4 - 64, b.getCentreY() - h / 2, 64, h };
    }
    return {};
}

void paintMeterScale(juce::Graphics& g, const juce::Component& meter, float topDb, float bottomDb, float stepDb,
                     bool numbers)
{
    const auto b = meter.getBounds().toFloat();
    g.setColour(juce::Colour(NXPalette::Image::meterTrack));
    g.fillRoundedRectangle(b, 2.0f);
    g.setFont(NXFontInfo::fts()[0].withHeight(9.0f)); // DINPro Regular
    // The 0.01 tolerance keeps the bottom tick when repeated subtraction ends slightly below
    // bottomDb. stepDb must be positive or the loop does not end.
    for (float db = topDb; db >= bottomDb - 0.01f; db -= stepDb)
    {
        // bottomDb maps to one pixel above the lower edge, so the last tick stays inside the
        // track.
        const float y = std::round(juce::jmap(db, topDb, bottomDb, b.getY(), b.getBottom() - 1.0f));
        g.setColour(juce::Colour(NXPalette::Image::meterTick));
        g.fillRect(b.getX(), y, b.getWidth(), 1.0f);
        if (numbers)
        {
            g.setColour(juce::Colour(NXPalette::Image::scaleNumber));
            g.drawText(juce::String(juce::roundToInt(db)),
                       juce::Rectangle<float>(b.getX() - 24.0f, y - 5.0f, 21.0f, 10.0f),
                       juce::Justification::centredRight);
        }
    }
}

void paint(juce::Graphics& g, const std::vector<Caption>& captions, juce::Colour colour, float height)
{
    g.setColour(colour);
    g.setFont(NXFontInfo::fts()[1].withHeight(height)); // DINPro Medium
    // The null test comes first because areaOf() dereferences the control. Hidden controls lose
    // their caption too.
    for (const auto& caption : captions)
        if (caption.control != nullptr && caption.control->isVisible())
            g.drawFittedText(caption.text.toUpperCase(), areaOf(caption, height),
                             caption.place == Place::left ? juce::Justification::centredRight
                                                          : juce::Justification::centred,
                             1, 0.6f);
}

void paintUnderReadouts(juce::Graphics& g, std::vector<Caption> captions)
{
    // The list was taken by value, so the caller's places stay as they were.
    for (auto& caption : captions)
        caption.place = Place::below;
    paint(g, captions, juce::Colour(colour), readoutHeight);
}
} // namespace NXCaptions
