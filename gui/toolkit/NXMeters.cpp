/*
 * Draws level meters by copying part of a full-scale bar picture, and places the pick picture.
 * Vertical meters turn a level into an offset d, 0 for the upper bound and minus the picture
 * height for empty, and drawVerticalBar turns d into rows. FXMeter is pushed levels through show,
 * which compares drawn extents before repainting; FXMeterH therefore overrides the extent together
 * with paint. NXPeakMeterV1 instead repaints on a timer and fetches its peaks inside paint.
 */
#include "gui/toolkit/NXMeters.h"
#include "engine/NXInstrument.h"
#include "gui/toolkit/NXOpenGLHost.h"

#include <BinaryData.h>
#include <cmath>

namespace
{
/** Draws a bar cut at offset d (the vertical meters' rule) from a picture of height h at x. */
void drawVerticalBar(juce::Graphics& g, const juce::Image& image, int d, int x, bool fromBottom)
{
    if (!image.isValid())
        return;
    const int w = image.getWidth(), h = image.getHeight();
    if (fromBottom)
    {
        // Rows stay at their own place in the picture. With h 100 and d -40, the lower 60 rows are
        // drawn from y 40; a positive d, above the upper bound, still gives the whole picture.
        const int top = std::max(-d, 0);
        const int rows = h + std::min(d, 0);
        if (rows > 0)
            g.drawImage(image, x, top, w, rows, 0, top, w, rows);
    }
    else
    {
        // The complement: the rows above the level, counted from the top. With d -40 the top 40
        // rows show, so the picture grows as the level falls.
        const int rows = std::min(std::max(-d, 0), h);
        if (rows > 0)
            g.drawImage(image, x, 0, w, rows, 0, 0, w, rows);
    }
}
} // namespace

// ------------------------------------------------------------------------------------------------ FXMeter

FXMeter::FXMeter(const juce::Image& picture, float initialLevel, float lowerDb, float upperDb)
    : levels_ { initialLevel, initialLevel }, image_(picture), lowerDb_(lowerDb), upperDb_(upperDb),
      scale_(upperDb > lowerDb ? 1.0f / (upperDb - lowerDb) : 0.0f)
{
    // An invalid picture leaves both sizes at 0 and nothing is drawn. Bounds that are equal or
    // reversed give scale_ 0 instead of a division by zero.
    if (image_.isValid())
    {
        imageWidth_ = image_.getWidth();
        imageHeight_ = image_.getHeight();
    }
}

int FXMeter::barOffset(float levelDb) const
{
    if (levelDb <= lowerDb_)
        return -imageHeight_;
    // Example: height 120, range -60 to 0 dB, level -15 gives 120 x -15 / 60 = -30, so 90 rows
    // show when filling from the bottom. Levels above the upper bound give a positive offset,
    // which drawVerticalBar limits.
    return static_cast<int>(static_cast<float>(imageHeight_) * (levelDb - upperDb_) * scale_);
}

void FXMeter::drawBar(juce::Graphics& g, int d, int x) const
{
    drawVerticalBar(g, image_, d, x, fillFromBottom_);
}

int FXMeter::drawnExtent(float levelDb) const
{
    return barOffset(levelDb);
}

void FXMeter::show(float left, float right)
{
    // Each repaint costs the effects page a whole frame: a level that lands on the same pixel row
    // (or column) as the one shown asks for none.
    const bool looksTheSame =
        drawnExtent(left) == drawnExtent(levels_[0]) && drawnExtent(right) == drawnExtent(levels_[1]);
    // Stored after the comparison, which needs the old levels, and stored even without a repaint,
    // so a paint requested elsewhere shows the latest values.
    levels_[0] = left;
    levels_[1] = right;
    if (!looksTheSame)
        OpenGLComponent::repaintPaced(*this);
}

void FXMeter::paint(juce::Graphics& g)
{
    drawBar(g, barOffset(levels_[0]), 0);
    // The second bar is flush with the right edge, so the component's width sets the gap between
    // the two.
    drawBar(g, barOffset(levels_[1]), getWidth() - imageWidth_);
}

int FXMeterH::barWidth(float levelDb) const
{
    if (levelDb <= lowerDb_)
        return 0;
    // A 200 px picture over -60 to 0 dB shows 200 x 45 / 60 = 150 px at -15 dB.
    return std::min(imageWidth_, static_cast<int>(static_cast<float>(imageWidth_) * (levelDb - lowerDb_) * scale_));
}

int FXMeterH::drawnExtent(float levelDb) const
{
    return barWidth(levelDb);
}

void FXMeterH::paint(juce::Graphics& g)
{
    if (!image_.isValid())
        return;
    // Channel 0 runs along the top and channel 1 along the bottom edge; both grow from the left,
    // and fillFromBottom_ plays no part.
    for (int channel = 0; channel < 2; ++channel)
    {
        const int w = barWidth(levels_[channel]);
        if (w > 0)
            g.drawImage(image_, 0, channel == 0 ? 0 : getHeight() - imageHeight_, w, imageHeight_, 0, 0, w,
                        imageHeight_);
    }
}

// ------------------------------------------------------------------------------------------ NXPeakMeterV1

NXPeakMeterV1::NXPeakMeterV1(const NXInstrument* instrument, const juce::Image& image)
    : instrument_(instrument), image_(image)
{
    if (image_.isValid())
    {
        imageWidth_ = image_.getWidth();
        imageHeight_ = image_.getHeight();
    }
    // Requests a repaint every 20 ms whether or not the level moved.
    startTimer(20);
}

NXPeakMeterV1::~NXPeakMeterV1()
{
    stopTimer();
}

int NXPeakMeterV1::barOffset(float magnitude) const
{
    if (!(magnitude > 0.0005623413f)) // about -65 dB, and anything that is not a number
        return -imageHeight_;
    const float level = 20.0f * std::log10(magnitude);
    // Levels between about -65 and -60 dB pass the test above yet fall below the scale: height 120
    // at -63 dB gives -126, which drawVerticalBar treats as empty when filling from the bottom.
    return static_cast<int>(static_cast<float>(imageHeight_) * (level - upperDb_) * scale_);
}

void NXPeakMeterV1::paint(juce::Graphics& g)
{
    // Without an instrument both peaks read as 0 and the bars use the empty offset.
    for (int channel = 0; channel < 2; ++channel)
        peaks_[channel] = instrument_ != nullptr ? std::abs(instrument_->outputPeak(channel)) : 0.0f;
    drawVerticalBar(g, image_, barOffset(peaks_[0]), 0, fillFromBottom_);
    drawVerticalBar(g, image_, barOffset(peaks_[1]), getWidth() - imageWidth_, fillFromBottom_);
}

// ------------------------------------------------------------------------------------------------- NXPick

const int NXPick::pickX_[8] = { 0, 3, 5, 7, 9, 11, 0, 0 };
// Read in step with pickX_: position 0 is (0, 72) and position 5 is (11, 0), so the pick rises
// while drifting right.
const int NXPick::pickY_[8] = { 72, 58, 42, 28, 14, 0, 0, 0 };
// Positions 3 to 5 share the point (11, 11) in this layout, so the picture stays put from 3
// onwards.
const int NXPick::ethnoPickX_[8] = { 0, 3, 7, 11, 11, 11, 0, 0 };
const int NXPick::ethnoPickY_[8] = { 72, 52, 31, 11, 11, 11, 0, 0 };

NXPick::NXPick()
{
    pickImage_ = std::make_unique<juce::ImageComponent>();
    pickImage_->setImage(juce::ImageCache::getFromMemory(BinaryData::Pick_png, BinaryData::Pick_pngSize));
    pickImage_->setEnabled(false);
    pickImage_->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*pickImage_);
    // Comes last because setSize calls resized, which uses pickImage_. The size just holds the
    // extreme places: 11 + 47 = 58 and 72 + 54 = 126.
    setSize(58, 126);
}

NXPick::~NXPick()
{
    // Animations end before the picture they move is deleted; false leaves it where it is instead
    // of jumping to the target.
    animator_.cancelAllAnimations(false);
    pickImage_.reset();
}

juce::Rectangle<int> NXPick::placeOf(int position) const
{
    // Out-of-range positions go to the nearest end: -1 becomes 0 and 7 becomes 5.
    const int p = juce::jlimit(0, 5, position);
    return { ethnoLayout_ ? ethnoPickX_[p] : pickX_[p], ethnoLayout_ ? ethnoPickY_[p] : pickY_[p], 47, 54 };
}

void NXPick::resized()
{
    // Changing position_ or ethnoLayout_ alone moves nothing; the picture follows at the next
    // resized call or when a caller sets its bounds.
    pickImage_->setBounds(placeOf(position_));
}
