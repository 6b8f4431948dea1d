/*
 * Implements a vertical fader, a horizontal picture-strip slider and a row of handles that edits a
 * list of thresholds. FXSlider does its own hit test and drag arithmetic, with travel linking the
 * drawn position to the value. NXSliderH leaves dragging to juce::Slider and only maps the value
 * to a frame. NXMultipleSlidersV1 works directly on a vector owned elsewhere and keeps it in
 * strictly falling order while dragging: mouseMove picks the handle, and mouseDrag then moves it.
 */
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "params/NXParam.h"

#include <BinaryData.h>
#include <cmath>

// ---------------------------------------------------------------------------------------------- FXSlider

FXSlider::FXSlider(juce::Slider::Listener* listener, NXParameterList* list, int id)
    : NXSlider(listener, static_cast<double>(0.1f), BinaryData::FXFaderHandle_png, BinaryData::FXFaderHandle_pngSize,
               list, id),
      faderListener(listener)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void FXSlider::mouseEnter(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    repaint();
}

void FXSlider::mouseExit(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

// Maps the value to the handle's top edge, with the maximum at 0 and the minimum at travel. With
// travel 100 and a range of 0 to 1, a value of 0.25 gives 100 - 25 = 75. Values outside the range
// are held at the ends.
int FXSlider::handleTop() const
{
    const auto minimum = static_cast<float>(getMinimum()), maximum = static_cast<float>(getMaximum());
    if (!(maximum > minimum))
        return travel; // a range of no width rests at the bottom
    const float value = std::max(minimum, static_cast<float>(getValue()));
    const float top = static_cast<float>(travel) - (value - minimum) / (maximum - minimum) * static_cast<float>(travel);
    return static_cast<int>(std::max(0.0f, top));
}

void FXSlider::mouseDown(const juce::MouseEvent& e)
{
    // The modifier presses are handled before the hit test, so they work anywhere on the fader.
    // Reset is tested before the automation window and wins when both would apply.
    if (param_ != nullptr && paramId_ >= 0)
    {
        if (e.mods.isCtrlDown() && param_->resettable)
        {
            setValue(param_->defaultValue, juce::sendNotificationAsync);
            return;
        }
        if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->automatable)
        {
            popUpAutomationWindow();
            return;
        }
    }
    const int y = juce::roundToInt(e.position.y);
    const int top = handleTop();
    // Only the height counts: a 20 pixel handle with its top at 75 is caught from y = 75 to 94.
    isDragging = image_.isValid() && y >= top && y < top + image_.getHeight();
    if (!isDragging)
        return; // a press on the track does nothing
    if (faderListener != nullptr)
        faderListener->sliderDragStarted(this);
    // mouseDrag measures from this value, not from the previous event, so rounding errors don't
    // add up.
    dragStartValue = getValue();
}

void FXSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!isDragging || travel <= 0)
        return;
    // Upward movement is negative in y, hence the minus sign below. With travel 100, a range of 0
    // to 1 and a start at 0.25, moving 50 pixels up gives 0.75.
    const int dy = juce::roundToInt(e.position.y - e.mouseDownPosition.y);
    const auto minimum = static_cast<float>(getMinimum()), maximum = static_cast<float>(getMaximum());
    const float value = (maximum - minimum) * (-static_cast<float>(dy) / static_cast<float>(travel)) +
                        static_cast<float>(dragStartValue);
    // The value is set silently because faderListener is called directly afterwards.
    setValue(juce::jlimit(minimum, maximum, value), juce::dontSendNotification);
    if (faderListener != nullptr)
        faderListener->sliderValueChanged(this);
    repaint();
}

void FXSlider::mouseUp(const juce::MouseEvent&)
{
    isDragging = false;
    if (faderListener != nullptr)
        faderListener->sliderDragEnded(this);
}

void FXSlider::paint(juce::Graphics& g)
{
    if (!image_.isValid())
        return;
    g.setOpacity(isMouseOver() ? 0.75f : 1.0f);
    g.drawImageAt(image_, 0, handleTop());
}

void FXSlider::resized()
{
    // The distance the handle's top can move: a 120 pixel fader with a 20 pixel handle has 100. It
    // has to be renewed with each size change, as both drawing and dragging scale by it.
    travel = getHeight() - (image_.isValid() ? image_.getHeight() : 0);
}

// --------------------------------------------------------------------------------------------- NXSliderH

NXSliderH::NXSliderH(juce::Slider::Listener* listener, float interval, NXParameterList* list, int id)
    : NXKnob(listener, static_cast<double>(interval), BinaryData::SliderH96_png, BinaryData::SliderH96_pngSize, list,
             id)
{
    setSliderStyle(juce::Slider::RotaryHorizontalDrag);
    // A drag as long as the picture is wide covers the whole range; 100 pixels stand in when there
    // is no picture.
    setMouseDragSensitivity(image_.isValid() ? image_.getWidth() : 100);
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void NXSliderH::mouseDown(const juce::MouseEvent& e)
{
    // Names NXSliderAndKnob explicitly, so an override in NXKnob would not run.
    NXSliderAndKnob::mouseDown(e);
}

void NXSliderH::mouseDrag(const juce::MouseEvent& e)
{
    if (isEnabled()) // false also when an ancestor is disabled
        juce::Slider::mouseDrag(e);
}

// Rounds to the nearest frame, so the first and last frames appear at the two ends of the range.
// If there were 31 frames, 26% of the range would be 7.8 and show frame 8. An empty range shows
// frame 0 instead of dividing by zero.
int NXSliderH::shownFrame() const
{
    const double range = getMaximum() - getMinimum();
    if (!(range > 0.0))
        return 0;
    return juce::jlimit(0, numFrames - 1,
                        static_cast<int>(std::lround((getValue() - getMinimum()) / range * (numFrames - 1))));
}

void NXSliderH::paint(juce::Graphics& g)
{
    if (!image_.isValid())
        return;
    const int frameHeight = image_.getHeight() / numFrames;
    g.setOpacity(isMouseOver() ? 0.75f : 1.0f);
    // The frame is centred vertically, so the component may be higher than the picture.
    g.drawImage(image_, 0, (getHeight() - frameHeight) / 2, image_.getWidth(), frameHeight, 0,
                shownFrame() * frameHeight, image_.getWidth(), frameHeight);
}

// ----------------------------------------------------------------------------------- NXMultipleSlidersV1

NXMultipleSlidersV1::NXMultipleSlidersV1(std::vector<int>* thresholds) : values(thresholds)
{
    // One picture per handle, in the order of the thresholds; handleImages can't have more entries
    // than this table.
    const std::pair<const char*, int> pictures[] = {
        { BinaryData::VelThresholdHandle1_png, BinaryData::VelThresholdHandle1_pngSize },
        { BinaryData::VelThresholdHandle2_png, BinaryData::VelThresholdHandle2_pngSize },
        { BinaryData::VelThresholdHandle3_png, BinaryData::VelThresholdHandle3_pngSize },
        { BinaryData::VelThresholdHandle4_png, BinaryData::VelThresholdHandle4_pngSize },
    };
    for (size_t i = 0; i < handleImages.size(); ++i)
        handleImages[i] = juce::ImageCache::getFromMemory(pictures[i].first, pictures[i].second);
    // The first picture's width serves for all handles, in placing as well as in hit tests.
    handleWidth = handleImages[0].getWidth();
}

// The scale is mirrored: 127 sits at the left edge and 0 at the right. With 254 pixels of free
// width, a value of 95 lands at about x = 64.
int NXMultipleSlidersV1::handleX(int value) const
{
    return static_cast<int>(static_cast<float>(getWidth() - handleWidth) * (1.0f - static_cast<float>(value) / 127.0f));
}

// Four thresholds have a fixed set; other counts are spread evenly from the top down. Three give a
// step of 128 / 4 = 32 and so 95, 63, 31. The results fall from first to last, the order mouseDrag
// relies on.
std::vector<int> NXMultipleSlidersV1::defaultThresholds(size_t count)
{
    if (count == 4)
        return { 95, 63, 47, 31 };
    std::vector<int> result(count);
    const int step = 128 / static_cast<int>(count + 1);
    for (size_t i = 0; i < count; ++i)
        result[i] = 127 - step * static_cast<int>(i + 1);
    return result;
}

void NXMultipleSlidersV1::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    if (values == nullptr)
        return;
    // The first match wins, so where handles overlap the one with the higher value is taken. The
    // index and the grab offset stay valid for a following drag, because JUCE sends mouseDrag
    // instead of mouseMove while a button is held.
    for (size_t i = 0; i < values->size(); ++i)
    {
        const int x = handleX((*values)[i]);
        if (e.x >= x && e.x <= x + handleWidth)
        {
            setMouseCursor(juce::MouseCursor::PointingHandCursor);
            hoverIndex = static_cast<int>(i);
            lastMoveX = e.x;
            grabOffset = e.x - x;
            repaint();
            return;
        }
    }
    if (hoverIndex != -1)
    {
        repaint();
        hoverIndex = -1;
    }
}

void NXMultipleSlidersV1::mouseDown(const juce::MouseEvent& e)
{
    // A plain press needs no work, since mouseMove has already chosen the handle. Ctrl restores
    // the defaults for the present number of thresholds, and no listener is told here.
    if (!e.mods.isCtrlDown() || values == nullptr || values->empty())
        return;
    *values = defaultThresholds(values->size());
    repaint();
}

void NXMultipleSlidersV1::mouseDrag(const juce::MouseEvent& e)
{
    const int width = getWidth();
    // An x equal to that of the last hover is skipped, so a press without sideways movement leaves
    // the value as it was. The last test protects the division below.
    if (values == nullptr || hoverIndex < 0 || static_cast<size_t>(hoverIndex) >= values->size() || e.x < 0 ||
        e.x > width || e.x == lastMoveX || width - handleWidth <= 0)
        return;
    auto& v = *values;
    const size_t i = static_cast<size_t>(hoverIndex);
    // Turns the handle's left edge back into a value, without jumping to the pointer. With 254
    // free pixels and the edge at 127 this is 127 - 63 = 64; at the right end it is 1.
    const int d = 127 - ((e.x - grabOffset) * 126) / (width - handleWidth);
    bool accepted;
    // A value must stay strictly between its neighbours, and the outer ones within 1 to 125. In
    // 95, 63, 47, 31 the second handle accepts 48 to 94. A refused value is dropped, not clamped,
    // so the handle stays at its last accepted place. The size test comes first because a single
    // threshold has no v[1].
    if (i == 0)
        accepted = (v.size() == 1 || d > v[1]) && d >= 1 && d <= 125;
    else if (i == v.size() - 1)
        accepted = d >= 1 && d < v[i - 1];
    else
        accepted = v[i + 1] < d && d < v[i - 1];
    if (!accepted)
        return;
    v[i] = d;
    repaint();
}

void NXMultipleSlidersV1::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(NXPalette::Image::grey).withAlpha(static_cast<juce::uint8>(0xBF)));
    g.drawRect(juce::Rectangle<int>(0, 7, getWidth() - 3, 1), 1);
    if (values == nullptr)
        return;
    // Undoes the track colour's transparency, which would otherwise fade the handle pictures too.
    g.setOpacity(1.0f);
    g.setFont(NXLookAndFeelV1::widgetFontInfo().getFont());
    for (size_t i = 0; i < values->size(); ++i)
    {
        const int x = handleX((*values)[i]);
        // A threshold beyond the available pictures still gets its number. The lower half of a
        // picture is the hovered look.
        if (i < handleImages.size() && handleImages[i].isValid())
        {
            const auto& picture = handleImages[i];
            const int half = picture.getHeight() / 2;
            g.drawImage(picture, x, 0, picture.getWidth(), half, 0, static_cast<int>(i) == hoverIndex ? half : 0,
                        picture.getWidth(), half);
        }
        g.setColour(juce::Colour(NXPalette::Image::ink));
        g.drawText(juce::String((*values)[i]), juce::Rectangle<int>(x - 2, 15, 19, 9), juce::Justification::centred,
                   false);
    }
}
