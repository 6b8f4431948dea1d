/*
 * Draws a ring of petals and, on each timer tick, creates a short-lived child that paints one
 * petal in another colour and fades away. paint() derives the petal's path and place from the
 * component's size. timerCallback() and rotationAt() reuse those numbers, so a highlight lines up
 * with the last painted ring.
 */
#include "gui/toolkit/NXSpinner.h"
#include "gui/toolkit/NXPalette.h"

NXSpinner::NXSpinner()
{
    // 13 positions from 0 to 0.9996: the last shares the first's place, so 12 petals are drawn.
    for (float turn = 0.0f; turn <= 1.0f; turn += 0.0833f)
        angles_.push_back(turn);
    setBufferedToImage(true);
}

NXSpinner::~NXSpinner()
{
    stopTimer();
}

juce::AffineTransform NXSpinner::rotationAt(float turn) const
{
    // The pivot lies above the petal, close to the centre: a height of 114 gives a petal of 30
    // with its top at 84, and a pivot at about 56.7.
    return juce::AffineTransform::rotation(turn * juce::MathConstants<float>::twoPi, petalWidth_ * 0.5f + petalX_,
                                           petalY_ - petalHeight_ / 1.1f);
}

void NXSpinner::visibilityChanged()
{
    if (isVisible())
        startTimer(tickMs);
    else
        stopTimer();
}

void NXSpinner::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    petalWidth_ = w / 11.0f;
    petalHeight_ = h / 3.8f;
    petalX_ = w * 0.5f - petalWidth_ * 0.5f;
    petalY_ = h - petalHeight_;
    petalPath_.clear();
    petalPath_.addRoundedRectangle(petalX_, petalY_, petalWidth_, petalHeight_, h / 40.0f);
    if (angles_.size() < 2)
        return;
    g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<juce::uint8>(0xD4)));
    for (size_t i = 0; i + 1 < angles_.size(); ++i)
        g.fillPath(petalPath_, rotationAt(angles_[i]));
}

void NXSpinner::timerCallback()
{
    const int count = static_cast<int>(angles_.size());
    if (count < 2)
        return;
    // Runs from 1 to 12 and back to 1. Entry 0 is left out because entry 12 lands on nearly the
    // same spot, which would light that petal twice in a row.
    highlight_ = highlight_ < count - 1 ? highlight_ + 1 : 1;
    auto petal = std::make_unique<ProgressPetal>();
    petal->path_ = petalPath_;
    petal->transform_ = rotationAt(angles_[static_cast<size_t>(highlight_)]);
    petal->setVisible(true);
    // Without a showing parent, isShowing() in the petal's destructor would be false and nothing
    // would fade.
    addChildComponent(*petal);
    petal->setBounds(getLocalBounds());
    // Deleted at once: the animator's proxy keeps the fading picture on screen.
}

NXSpinner::ProgressPetal::~ProgressPetal()
{
    // This has to happen in this destructor: path_ and transform_ still exist and paint() still
    // resolves to this class when the animator takes its picture.
    if (isShowing())
        juce::Desktop::getInstance().getAnimator().fadeOut(this, 500);
}

void NXSpinner::ProgressPetal::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(NXPalette::Image::grey).withAlpha(static_cast<juce::uint8>(0xCC)));
    g.fillPath(path_, transform_);
}
