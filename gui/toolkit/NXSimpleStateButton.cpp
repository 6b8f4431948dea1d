/*
 * Paints small buttons from vertical picture strips and reports their clicks. The anonymous
 * helpers load a strip and draw one frame of it; the button classes differ in how they map hover,
 * press and toggle state to a frame. NXImageIndexButton builds a row of NXSimpleStateButton
 * children, listens to them, and turns a child's click into index_ and a change message. An absent
 * picture becomes an invalid image, which the painting code tests for.
 */
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParameterList.h"

#include <BinaryData.h>
#include <algorithm>
#include <typeinfo>

namespace
{
// Missing data yields an invalid Image instead of reaching the decoder. ImageCache lets buttons
// with the same data share one decoded picture.
juce::Image picture(const void* data, int size)
{
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory(data, size) : juce::Image();
}

// Copies one frame unscaled to the top left corner: frame 2 of a strip with 20 pixel frames is
// read from y = 40.
void drawPart(juce::Graphics& g, const juce::Image& strip, int frame, int frameHeight)
{
    g.drawImage(strip, 0, 0, strip.getWidth(), frameHeight, 0, frame * frameHeight, strip.getWidth(), frameHeight);
}
} // namespace

NXSimpleStateButton::NXSimpleStateButton(juce::Button::Listener* listener, const char* imageData, int imageSize, bool)
{
    if (listener != nullptr)
        addListener(listener);
    overImage_ = picture(BinaryData::ButtonHoverGlow_png, BinaryData::ButtonHoverGlow_pngSize);
    strip_ = picture(imageData, imageSize);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void NXSimpleStateButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const float opacity = isEnabled() ? 1.0f : 0.5f;
    g.setOpacity(opacity);
    // The layout is told from the heights alone, so the button has to be given the height of one
    // frame. With any count other than 2 or 3 only the caption is drawn.
    const int frames = strip_.isValid() && getHeight() > 0 ? strip_.getHeight() / getHeight() : 0;
    if (frames == 3)
    {
        // A press outranks hovering, and the toggle state plays no part in a three-frame strip.
        drawPart(g, strip_, down ? 2 : mouseOver ? 1 : 0, strip_.getHeight() / 3);
    }
    else if (frames == 2)
    {
        if (mouseOver)
        {
            // The glow goes down first, so the strip is painted over it. If there is no glow, a
            // fainter strip marks the hover.
            if (overImage_.isValid())
                g.drawImageAt(overImage_, 0, 0);
            else
                g.setOpacity(0.75f);
        }
        drawPart(g, strip_, getToggleState() ? 1 : 0, strip_.getHeight() / 2);
    }

    const auto text = getButtonText();
    if (text.isEmpty())
        return;
    auto& lf = getLookAndFeel();
    // typeid compares the exact class, so a look derived from NXLookAndFeelWhite takes the other
    // branch.
    if (typeid(lf) == typeid(NXLookAndFeelWhite))
    {
        g.setFont(NXLookAndFeelV1::widgetFontInfo().getFont());
        if (down)
            g.setColour(juce::Colour(NXPalette::Image::text));
    }
    else
    {
        g.setColour(lf.findColour(juce::ToggleButton::textColourId));
    }
    g.drawText(juce::translate(text), getLocalBounds(), juce::Justification::centred, true);
}

NXDualStateButton::NXDualStateButton(juce::Button::Listener* listener, juce::Image offImage, juce::Image onImage)
    : offImage_(offImage), onImage_(onImage)
{
    if (listener != nullptr)
        addListener(listener);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // The button takes the size of one frame of the off picture; paintButton expects both pictures
    // to hold two frames.
    setSize(offImage.getWidth(), offImage.getHeight() / 2);
}

void NXDualStateButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    const auto& strip = getToggleState() ? onImage_ : offImage_;
    if (!strip.isValid())
        return;
    const int h = strip.getHeight() / 2;
    // The second frame has two uses: with a glow picture it is the pressed look, without one it is
    // the hovered look. The constructor sets no glow, so the latter holds until overImage_ is
    // assigned.
    if (overImage_.isValid())
    {
        if (mouseOver)
            g.drawImageAt(overImage_, 0, 0);
        drawPart(g, strip, down ? 1 : 0, h);
    }
    else
    {
        drawPart(g, strip, mouseOver ? 1 : 0, h);
    }
}

NXDStateButton::NXDStateButton(juce::Button::Listener* listener, const void* imageData, int imageSize)
    : juce::Button({}), clickListener_(listener)
{
    strip_ = picture(imageData, imageSize);
    if (strip_.isValid())
    {
        const int half = strip_.getHeight() / 2;
        normalImage_ = strip_.getClippedImage({ 0, 0, strip_.getWidth(), half });
        pressedImage_ = strip_.getClippedImage({ 0, half, strip_.getWidth(), half });
        // The glow is chosen by the strip's width; a strip neither 26 nor 27 pixels wide gets
        // none.
        if (strip_.getWidth() == 27)
            overImage_ = picture(BinaryData::DStateHoverWide_png, BinaryData::DStateHoverWide_pngSize);
        else if (strip_.getWidth() == 26)
            overImage_ = picture(BinaryData::DStateHoverNarrow_png, BinaryData::DStateHoverNarrow_pngSize);
    }
    if (listener != nullptr)
        addListener(listener);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void NXDStateButton::mouseEnter(const juce::MouseEvent&)
{
    over_ = true;
    repaint();
}

void NXDStateButton::mouseExit(const juce::MouseEvent&)
{
    over_ = false;
    repaint();
}

// Button::mouseDown is not called, so the base class starts no click of its own. The listener must
// not delete this button during the call, because repaint follows it.
void NXDStateButton::mouseDown(const juce::MouseEvent&)
{
    pressed_ = true;
    // The click is the press: the release, wherever it happens, sends nothing more.
    if (clickListener_ != nullptr)
        clickListener_->buttonClicked(this);
    repaint();
}

void NXDStateButton::mouseUp(const juce::MouseEvent&)
{
    pressed_ = false;
    repaint();
}

void NXDStateButton::paintButton(juce::Graphics& g, bool, bool)
{
    // The own flags are used instead of the arguments, since the mouse overrides bypass the base
    // class that would keep those up to date.
    if (over_ && overImage_.isValid())
        g.drawImageAt(overImage_, 0, 0);
    const auto& frame = pressed_ ? pressedImage_ : normalImage_;
    if (frame.isValid())
        g.drawImageAt(frame, 0, 0);
}

NXImageIndexButton::NXImageIndexButton(const juce::String& name, const std::vector<Picture>& pictures,
                                       NXParameterList* list, int id, juce::ChangeListener* owner)
    : juce::Button(name), NXAutomationControl(owner, list, id)
{
    for (const auto& p : pictures)
    {
        choices_.push_back(std::make_unique<NXSimpleStateButton>(this, p.data, p.size));
        images_.push_back(picture(p.data, p.size));
        addAndMakeVisible(*choices_.back());
    }
    // A bound row starts at the parameter's value. An unbound one starts at index 0 and registers
    // the owner for its change messages.
    if (param_ != nullptr)
        index_ = static_cast<int>(paramList_->getParameter(paramId_));
    else if (owner != nullptr)
        addChangeListener(owner);
    const auto first = firstPictureSize();
    const int n = static_cast<int>(pictures.size());
    // Comes last because setSize leads to resized, which places the children made above. Three
    // pictures 20 wide need 3 * 21 - 1 = 62 pixels; with no pictures the sum is -1, which jmax
    // raises to 0.
    setSize(juce::jmax(0, n * (first.getWidth() + 1) - 1), first.getHeight() / 2);
}

NXImageIndexButton::~NXImageIndexButton()
{
    // The children hold this object as their listener, so they go first.
    choices_.clear();
}

juce::Rectangle<int> NXImageIndexButton::firstPictureSize() const
{
    return images_.empty() ? juce::Rectangle<int>() : images_.front().getBounds();
}

void NXImageIndexButton::setVisible(bool shouldBeVisible)
{
    juce::Component::setVisible(shouldBeVisible);
}

void NXImageIndexButton::resized()
{
    const auto first = firstPictureSize();
    // Uses the same step as the constructor's width: one picture plus a gap of one pixel.
    for (size_t i = 0; i < choices_.size(); ++i)
        choices_[i]->setBounds(static_cast<int>(i) * (first.getWidth() + 1), 0, first.getWidth(),
                               first.getHeight() / 2);
}

// Reads the parameter list without a null test, so it is for bound rows only.
void NXImageIndexButton::update()
{
    index_ = static_cast<int>(paramList_->getParameter(paramId_));
    sendChangeMessage();
    if (isVisible())
        repaint();
}

// Finds the child by its address. A new choice is stored and announced; picking the current one
// again sends nothing, but either way the row hides itself.
void NXImageIndexButton::buttonClicked(juce::Button* child)
{
    if (images_.empty())
        return;
    const auto found =
        std::find_if(choices_.begin(), choices_.end(), [child](const auto& c) { return c.get() == child; });
    const int i = static_cast<int>(found - choices_.begin());
    if (found != choices_.end() && i != index_)
    {
        index_ = i;
        sendChangeMessage();
    }
    setVisible(false);
}
