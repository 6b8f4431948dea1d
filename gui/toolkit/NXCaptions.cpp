#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXFontInfo.h"

namespace NXCaptions
{
juce::Rectangle<int> areaOf(const Caption& caption, float height)
{
    const auto b = caption.control->getBounds();
    const int h = juce::roundToInt(height) + 2;
    const int w = juce::jmax(b.getWidth() + 16, 44);
    switch (caption.place)
    {
    case Place::above: return { b.getCentreX() - w / 2, b.getY() - h - 1, w, h };
    case Place::below: return { b.getCentreX() - w / 2, b.getBottom() + 1, w, h };
    case Place::left: return { b.getX() - 4 - 64, b.getCentreY() - h / 2, 64, h };
    }
    return {};
}

void paint(juce::Graphics& g, const std::vector<Caption>& captions, juce::Colour colour, float height)
{
    g.setColour(colour);
    g.setFont(NXFontInfo::fts()[1].withHeight(height)); // DINPro Medium
    for (const auto& caption : captions)
        if (caption.control != nullptr && caption.control->isVisible())
            g.drawFittedText(caption.text.toUpperCase(), areaOf(caption, height),
                             caption.place == Place::left ? juce::Justification::centredRight : juce::Justification::centred, 1, 0.6f);
}
} // namespace NXCaptions
