#pragma once
// The level meters and the pick indicator. A meter picture is a full-scale bar; the meters show the
// part of it cut at the level, with picture blits only.
// - FXMeter: two vertical bars whose levels (dB) the page writes before repainting.
// - FXMeterH: the same, laid out horizontally.
// - NXPeakMeterV1: the main page's output meter; it polls the instrument's published peaks (atomic
//   floats the audio thread stores once per block) every 20 ms.
// - NXPick: the pick picture the editor moves through six positions while a strum plays.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class NXInstrument;

class FXMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    FXMeter(const juce::Image& picture, float initialLevel, float lowerDb, float upperDb);

    void paint(juce::Graphics& g) override;
    /** Takes both levels, repainting only when one of the drawn bars changed (a steady meter, or
        one moving within a pixel, costs no frame). */
    void show(float left, float right);

    /** The bar offset d of a level: -H at or below the lower bound, else H x (L - upper) x scale. */
    int barOffset(float levelDb) const;

    float levels_[2];
    int imageWidth_ = 0, imageHeight_ = 0;
    juce::Image image_;
    bool fillFromBottom_ = true;
    float lowerDb_ = -60.0f;
    float upperDb_ = 0.0f;
    float scale_ = 1.0f / 60.0f;

protected:
    /** Draws one vertical bar cut at offset d, at x. */
    void drawBar(juce::Graphics& g, int d, int x) const;
    /** What paint draws of a level, in whole pixels: two levels with the same extent look the same. */
    virtual int drawnExtent(float levelDb) const;
};

class FXMeterH : public FXMeter
{
public:
    using FXMeter::FXMeter;
    void paint(juce::Graphics& g) override;
    /** The width shown for a level: 0 at or below the lower bound, at most the picture's width. */
    int barWidth(float levelDb) const;

protected:
    int drawnExtent(float levelDb) const override;
};

class NXPeakMeterV1 : public juce::Component, public juce::Timer
{
public:
    NXPeakMeterV1(const NXInstrument* instrument, const juce::Image& image);
    ~NXPeakMeterV1() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override { repaint(); }

    /** The bar offset of a linear peak magnitude: empty at or below about -65 dB. */
    int barOffset(float magnitude) const;

    const NXInstrument* instrument_;
    float peaks_[2] {};
    int imageWidth_ = 0, imageHeight_ = 0;
    juce::Image image_;
    bool fillFromBottom_ = true;
    float lowerDb_ = -60.0f;
    float upperDb_ = 0.0f;
    float scale_ = 1.0f / 60.0f;
};

class NXPick : public juce::Component
{
public:
    NXPick();
    ~NXPick() override;

    void resized() override;

    /** Where the pick picture sits at a position 0..5. */
    juce::Rectangle<int> placeOf(int position) const;

    static const int pickX_[8], pickY_[8], ethnoPickX_[8], ethnoPickY_[8];

    bool ethnoLayout_ = false;
    int position_ = 0;
    juce::ComponentAnimator animator_;
    std::unique_ptr<juce::ImageComponent> pickImage_;
};
