/*
 * Shows the strip frame that matches the rating and turns presses and sideways drags into new
 * ratings. Each drag event is measured from the press and from the rating held then, not from the
 * previous event, so rounding does not add up. setRating() is the one place that changes the
 * rating and tells the listeners.
 */
#include "gui/toolkit/NXStarsV1.h"

#include <BinaryData.h>
#include <cmath>

namespace
{
constexpr int starFrames = 6; // 0 to 5 filled stars
}

NXStarsV1::NXStarsV1(juce::ChangeListener* listener)
{
    if (listener != nullptr)
        addChangeListener(listener);
    starsImage_ = juce::ImageCache::getFromMemory(BinaryData::StarsV1_png, BinaryData::StarsV1_pngSize);
    setSize(starsImage_.getWidth(), starsImage_.getHeight() / starFrames);
}

int NXStarsV1::ratingAfterDrag(int ratingAtPress, float dx, int imageWidth)
{
    const float pixels = std::nearbyint(dx); // ties to even
    // The -1 tells mouseDrag() to leave the rating as it is.
    if (pixels == 0.0f || imageWidth <= 0)
        return -1;
    // On a picture 100 pixels wide, a drag of 30 gives 1.5, rounded to 2 stars; from 4 at the
    // press that makes 6, held to 5.
    const int stars = static_cast<int>(std::roundf(pixels * 5.0f / static_cast<float>(imageWidth)));
    return juce::jlimit(0, 5, stars + ratingAtPress);
}

void NXStarsV1::setRating(int rating)
{
    if (rating == rating_)
        return;
    rating_ = rating;
    sendChangeMessage();
    repaint();
}

void NXStarsV1::mouseDown(const juce::MouseEvent& e)
{
    ratingAtPress_ = rating_;
    if (rating_ != 0 && (e.mods.isRightButtonDown() || e.mods.isAltDown()))
        setRating(0);
}

void NXStarsV1::mouseDrag(const juce::MouseEvent& e)
{
    const int rating = ratingAfterDrag(ratingAtPress_, e.position.x - e.mouseDownPosition.x, starsImage_.getWidth());
    if (rating >= 0)
        setRating(rating);
}

void NXStarsV1::paint(juce::Graphics& g)
{
    if (!starsImage_.isValid())
        return;
    const int frameHeight = starsImage_.getHeight() / starFrames;
    const int frame = juce::jlimit(0, starFrames - 1, rating_); // the owner may write any value
    g.drawImage(starsImage_, 0, 0, starsImage_.getWidth(), frameHeight, 0, frame * frameHeight, starsImage_.getWidth(),
                frameHeight);
}
