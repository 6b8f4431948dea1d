/*
 * Draws the frames and text of picture buttons from vertical image strips. The helpers take the
 * image and the target size from the caller and keep no state; the button's paint routine picks
 * the half by its pressed state and then lays the text on top.
 */
#include "gui/toolkit/NXClickButton.h"

namespace NXStrip
{
void drawFrame(juce::Graphics& g, const juce::Image& strip, int frame, int width, int height)
{
    if (strip.isValid() && frame >= 0)
        g.drawImage(strip, 0, 0, width, height, 0, frame * height, width, height);
}

void drawHalf(juce::Graphics& g, const juce::Image& strip, bool lower, int width, int height)
{
    if (!strip.isValid())
        return;
    // The lower frame starts at half the strip's height, so in a strip 40 px high it is read from
    // row 20.
    const int half = strip.getHeight() / 2;
    g.drawImage(strip, 0, 0, width, height, 0, lower ? half : 0, width, height);
}

void drawText(juce::Graphics& g, const NXImageControl& control, const juce::String& text, int width, int height)
{
    if (text.isEmpty())
        return;
    g.setFont(control.font_);
    g.setColour(control.imageTextColour_);
    g.drawText(text, control.textX_, control.textY_, width, height, juce::Justification::centred, false);
}
} // namespace NXStrip

NXClickButton::NXClickButton(juce::Button::Listener* listener, const char* imageData, int imageSize, juce::String text)
    : juce::Button({}), NXImageControl(imageData, imageSize)
{
    if (listener != nullptr)
        addListener(listener);
    setButtonText(text);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void NXClickButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    if (mouseOver)
    {
        if (overImage_.isValid())
            g.drawImageAt(overImage_, 0, 0);
        else
            g.setOpacity(0.75f);
    }
    // A reduced opacity set above dims just this picture: drawText sets its own colour, which
    // replaces it.
    NXStrip::drawHalf(g, image_, down, getWidth(), getHeight());
    NXStrip::drawText(g, *this, getButtonText(), getWidth(), getHeight());
}
