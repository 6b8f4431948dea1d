#pragma once
// The picture sliders of the pages.
// - FXSlider: the vertical fader of the effect pages. Only its handle can be grabbed; it reports
//   drag start, every value and drag end to its listener itself, and a full travel of the handle
//   covers the whole range.
// - NXSliderH: the horizontal 96-frame strip slider of the settings pages.
// - NXMultipleSlidersV1: the velocity-layer thresholds, a row of handles on one line (127 at the
//   left, 0 at the right) that cannot pass each other; it writes the owner's vector directly.
// Message thread only.

#include "gui/toolkit/NXKnob.h"
#include <array>
#include <vector>

/** The plain intermediate base of FXSlider. */
class NXSlider : public NXSliderAndKnob
{
public:
    using NXSliderAndKnob::NXSliderAndKnob;
};

class FXSlider : public NXSlider
{
public:
    FXSlider(juce::Slider::Listener* listener, NXParameterList* list, int id);

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The handle's top edge for the current value: travel at the minimum, 0 at the maximum. */
    int handleTop() const;

    juce::Slider::Listener* faderListener = nullptr;
    bool isDragging = false;
    int travel = 0;
    double dragStartValue = 0.0;
};

class NXSliderH : public NXKnob
{
public:
    static constexpr int numFrames = 96;

    NXSliderH(juce::Slider::Listener* listener, float interval, NXParameterList* list, int id);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** The strip frame the current value shows, 0 to 95; 0 for a range of no width. */
    int shownFrame() const;
};

class NXMultipleSlidersV1 : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit NXMultipleSlidersV1(std::vector<int>* thresholds);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** Where the handle of a value sits: 127 at the left, 0 at the right. */
    int handleX(int value) const;
    /** The thresholds a Ctrl-click restores for n layers. */
    static std::vector<int> defaultThresholds(size_t count);

    std::vector<int>* values = nullptr;
    std::array<juce::Image, 4> handleImages;
    int hoverIndex = -1;
    int handleWidth = 0;
    int lastMoveX = 0;
    int grabOffset = 0;
};
