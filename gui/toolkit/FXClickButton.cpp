/*
 * Draws buttons and markers from pictures whose frames are stacked vertically, choosing the frame
 * from hover, press, toggle or selection state. The pictures are loaded through one helper that
 * yields an invalid image for missing data, and the drawing code here tests for that before it
 * draws or divides by a frame count. Clicks reach the owner through ordinary button listeners,
 * except in FXImageButton, which calls its listener directly, and in the transparent overlays,
 * which pass mouse events up to their parent. The point pictures and their colours are built once,
 * on first use, and shared.
 */
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXClickButton.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"

#include <BinaryData.h>

namespace
{
/** Whether the component or any parent of it is disabled. */
bool dimmed(const juce::Component& c)
{
    // JUCE's isEnabled() already takes the parents into account, so no walk up the tree is needed.
    return !c.isEnabled();
}

juce::Image picture(const char* data, int size)
{
    // The cache hands out the same decoded picture to widgets that use the same data.
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory(data, size) : juce::Image();
}
} // namespace

FXClickButton::FXClickButton(juce::Button::Listener* listener, const char* data, int size, bool showGlow)
    : juce::Button({}), NXImageControl(data, size), showGlow_(showGlow)
{
    if (listener != nullptr)
        addListener(listener);
    glowImage_ = picture(BinaryData::ButtonHoverGlow_png, BinaryData::ButtonHoverGlow_pngSize);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void FXClickButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    // Set ahead of the glow so that a disabled button dims it too.
    g.setOpacity(dimmed(*this) ? 0.5f : 1.0f);
    if (showGlow_ && mouseOver && glowImage_.isValid())
        g.drawImageAt(glowImage_, 0, 0);
    NXStrip::drawHalf(g, image_, down, getWidth(), getHeight());
}

FXClickTextButton::FXClickTextButton(juce::Button::Listener* listener, const char* data, int size)
    : juce::TextButton(juce::String())
{
    if (listener != nullptr)
        addListener(listener);
    image_ = picture(data, size);
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

FXClickTextButton::~FXClickTextButton()
{
    // Drops the shared look-and-feel before the base classes are destroyed.
    setLookAndFeel(nullptr);
}

int FXClickTextButton::frameFor(int frames, bool mouseOver, bool down)
{
    // A press wins over a hover. Frame counts other than 1 to 3 give -1, which means that no
    // picture is drawn.
    switch (frames)
    {
    case 3:
        return down ? 2 : mouseOver ? 1 : 0;
    case 2:
        return down ? 1 : 0;
    case 1:
        // A single frame serves as a hover highlight: at rest nothing is drawn behind the text,
        // and a press alone does not bring it up.
        return mouseOver ? 0 : -1;
    default:
        return -1;
    }
}

void FXClickTextButton::paintButton(juce::Graphics& g, bool mouseOver, bool down)
{
    // The frame count comes from the heights: a picture 78 high on a button 26 high has 3 frames
    // of 26. Resizing the button can therefore change how its picture is read. A height of zero,
    // or a picture lower than the button, gives 0 frames, and the next line then avoids the
    // division.
    const int frames = image_.isValid() && getHeight() > 0 ? image_.getHeight() / getHeight() : 0;
    const int frameHeight = frames > 0 ? image_.getHeight() / frames : 0;
    // Two frames hold only normal and pressed, so a hover is shown by drawing the normal frame at
    // 75 percent.
    if (frames == 2 && !down && mouseOver)
        g.setOpacity(0.75f); // stays in force for the text
    // Source and target have the same size, so the frame is cropped to the button's width and not
    // scaled. Frame 2 of a 26 high strip starts at y 52.
    if (const int frame = frameFor(frames, mouseOver, down); frame >= 0)
        g.drawImage(image_, 0, 0, getWidth(), frameHeight, 0, frame * frameHeight, getWidth(), frameHeight);

    const auto text = getButtonText();
    if (text.isEmpty())
        return;
    auto& lf = getLookAndFeel();
    g.setFont(lf.getTextButtonFont(*this, getHeight()));
    // The pressed colour belongs to the white skin and overrides customTextColour_. Under another
    // look-and-feel a press leaves the text colour alone.
    if (dynamic_cast<NXLookAndFeelWhite*>(&lf) != nullptr && down)
        g.setColour(juce::Colour(NXPalette::White::pressedText));
    else
        g.setColour(hasTextColour_ ? customTextColour_ : lf.findColour(juce::TextButton::textColourOnId));
    // The component name selects the layout: "url", in any case, gives left-aligned text with a 6
    // pixel inset. The text is translated only when drawn, so getButtonText() still returns the
    // key.
    if (getName().equalsIgnoreCase("url"))
        g.drawText(juce::translate(text), 6, 0, getWidth(), getHeight(), juce::Justification::centredLeft, false);
    else
        g.drawText(juce::translate(text), 0, 0, getWidth(), getHeight(), juce::Justification::centred, false);
}

FXRadioButton::FXRadioButton(juce::Button::Listener* listener, const char* data, int size)
{
    if (listener != nullptr)
        addListener(listener);
    image_ = picture(data, size);
    // ToggleButton switches click toggling on in its own constructor, so it has to be switched off
    // again here.
    setClickingTogglesState(false);
    setToggleState(false, juce::dontSendNotification);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void FXRadioButton::paint(juce::Graphics& g)
{
    // Overriding paint() and not paintButton() keeps ToggleButton from drawing its tick box and
    // text.
    if (!image_.isValid())
        return;
    // The frame height comes from the picture, not from the button: in one 38 high, the on look
    // starts at y 19.
    const int frame = image_.getHeight() / 2;
    g.drawImage(image_, 0, 0, getWidth(), frame, 0, getToggleState() ? frame : 0, getWidth(), frame);
}

FXImageButton::FXImageButton(juce::Button::Listener* listener, const char* data, int size)
    : juce::Button({}), image_(picture(data, size)), directListener_(listener)
{
    // A picture that answers a click says so as the other buttons do; a dialog's title icon does not.
    if (listener != nullptr)
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void FXImageButton::clicked()
{
    // JUCE calls clicked() ahead of the registered listeners, so this listener hears first. Adding
    // the same object with addListener() as well would call it twice per click. The pointer is not
    // owned and has to stay valid as long as clicks can arrive.
    if (directListener_ != nullptr)
        directListener_->buttonClicked(this);
}

void FXImageButton::paintButton(juce::Graphics& g, bool, bool)
{
    if (image_.isValid())
        g.drawImageAt(image_, 0, 0);
}

NXTransparentComponent::NXTransparentComponent(int width, int height)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setSize(width, height);
}

// Writes one handler per mouse event. The position is shifted into the parent's space: a press at
// (3, 4) on an overlay placed at (40, 10) arrives as (43, 14). Without a parent the event is
// dropped.
#define ZORV_FORWARD_TO_PARENT(method)                                                                                 \
    void NXTransparentComponent::method(const juce::MouseEvent& e)                                                     \
    {                                                                                                                  \
        if (auto* parent = getParentComponent())                                                                       \
            parent->method(e.getEventRelativeTo(parent));                                                              \
    }
ZORV_FORWARD_TO_PARENT(mouseMove)
ZORV_FORWARD_TO_PARENT(mouseDown)
ZORV_FORWARD_TO_PARENT(mouseDrag)
ZORV_FORWARD_TO_PARENT(mouseUp)
ZORV_FORWARD_TO_PARENT(mouseDoubleClick)
#undef ZORV_FORWARD_TO_PARENT

FXRoundPoint::FXRoundPoint(const juce::Image& strip)
    : NXTransparentComponent(strip.getWidth(), strip.getHeight() / 2), strip_(strip)
{
    // The base class has already taken its size from the strip, so an invalid picture leaves a
    // component of size 0 x 0 with two empty frames.
    if (strip.isValid())
    {
        const int half = strip.getHeight() / 2;
        // Clipped images refer to the strip's pixels and do not copy them.
        frameNormal_ = strip.getClippedImage({ 0, 0, strip.getWidth(), half });
        frameSelected_ = strip.getClippedImage({ 0, half, strip.getWidth(), half });
    }
}

void FXRoundPoint::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    // selected_ is a plain field, so whoever changes it must also call repaint().
    const auto& frame = selected_ ? frameSelected_ : frameNormal_;
    if (frame.isValid())
        g.drawImageAt(frame, 0, 0);
}

void FXRoundPoint::resized()
{
    repaint();
}

NXPoint::NXPoint(const char* data, int size)
{
    const auto strip = picture(data, size);
    // A picture that cannot be loaded leaves both frames invalid and the anchor at 0, 0.
    if (!strip.isValid())
        return;
    const int half = strip.getHeight() / 2;
    frameNormal_ = strip.getClippedImage({ 0, 0, strip.getWidth(), half });
    frameSelected_ = strip.getClippedImage({ 0, half, strip.getWidth(), half });
    // The anchor is the middle column, 9 for a picture 19 wide, while anchorY_ keeps its 0, the
    // top edge.
    anchorX_ = strip.getWidth() / 2;
}

const std::vector<juce::Image>& FXPointImages::getDefault()
{
    // A picture that fails to load still takes its place as an invalid image, so the indices keep
    // matching those of pointColors().
    static const std::vector<juce::Image> images {
        picture(BinaryData::FXPoint01_png, BinaryData::FXPoint01_pngSize),
        picture(BinaryData::FXPoint02_png, BinaryData::FXPoint02_pngSize),
        picture(BinaryData::FXPoint03_png, BinaryData::FXPoint03_pngSize),
        picture(BinaryData::FXPoint04_png, BinaryData::FXPoint04_pngSize),
        picture(BinaryData::FXPoint05_png, BinaryData::FXPoint05_pngSize),
        picture(BinaryData::FXPoint06_png, BinaryData::FXPoint06_pngSize),
        picture(BinaryData::FXPoint07_png, BinaryData::FXPoint07_pngSize),
        picture(BinaryData::FXPoint08_png, BinaryData::FXPoint08_pngSize),
        picture(BinaryData::FXPoint09_png, BinaryData::FXPoint09_pngSize),
    };
    return images;
}

const std::vector<juce::Colour>& FXPointImages::pointColors()
{
    static const std::vector<juce::Colour> colours(NXPalette::pointColours.begin(), NXPalette::pointColours.end());
    return colours;
}
