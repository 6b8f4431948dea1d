#pragma once
// A row of five stars that shows and edits a rating from 0 to 5 by dragging sideways: every fifth of
// the picture's width of drag adds or removes one star, counted from the rating at the press; a
// right-click or Alt-click clears it. The owner hears each change as one change message and reads
// rating_ and row_. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class NXStarsV1 : public juce::Component, public juce::ChangeBroadcaster
{
public:
    explicit NXStarsV1(juce::ChangeListener* listener);
    ~NXStarsV1() override = default;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}
    void paint(juce::Graphics& g) override;

    /** The rating a sideways drag of dx pixels gives, from the rating at the press (0..5). */
    static int ratingAfterDrag(int ratingAtPress, float dx, int imageWidth);

    juce::Image starsImage_;
    int rating_ = 0;
    int row_ = 0;
    int ratingAtPress_ = 0;

private:
    void setRating(int rating);
};
