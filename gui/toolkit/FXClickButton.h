#pragma once
// Unbound picture widgets of the effect pages, dialogs and browser: click buttons with a hover glow,
// text buttons on one-, two- or three-frame pictures, radio looks set by their owner, plain picture
// buttons, and the click-through overlays and point markers of the graph pages. Message thread only.

#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class FXClickButton : public juce::Button, public NXImageControl
{
public:
    FXClickButton(juce::Button::Listener* listener, const char* data, int size, bool showGlow);
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    /** The hover glow (26 x 26), drawn beneath the frame; owners may replace it. */
    juce::Image glowImage_;
    bool showGlow_ = false;
};

class FXClickTextButton : public juce::TextButton
{
public:
    FXClickTextButton(juce::Button::Listener* listener, const char* data, int size);
    ~FXClickTextButton() override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    /** The frame drawn for a picture of `frames` frames (0 = none), given hover and press. */
    static int frameFor(int frames, bool mouseOver, bool down);

    juce::Image image_;
    bool hasTextColour_ = false;
    juce::Colour customTextColour_ { 0 };
};

/** Off / on look by toggle state; a click calls the listeners but leaves the state to the owner. */
class FXRadioButton : public juce::ToggleButton
{
public:
    FXRadioButton(juce::Button::Listener* listener, const char* data, int size);
    void paint(juce::Graphics& g) override;

    juce::Image image_;
};

class FXImageButton : public juce::Button
{
public:
    FXImageButton(juce::Button::Listener* listener, const char* data, int size);
    void clicked() override;
    void paintButton(juce::Graphics& g, bool mouseOver, bool down) override;

    juce::Image image_;
    juce::Button::Listener* directListener_ = nullptr;
};

/** Shows nothing and hands the mouse to its parent, in the parent's coordinates. */
class NXTransparentComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    NXTransparentComponent(int width, int height);
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
};

/** A marker on a page's graph: one of two frames of a point picture. */
class FXRoundPoint : public NXTransparentComponent
{
public:
    explicit FXRoundPoint(const juce::Image& strip);
    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::Image strip_, frameNormal_, frameSelected_;
    bool selected_ = false;
};

/** The two frames of one point picture and where it is anchored. */
struct NXPoint
{
    NXPoint(const char* data, int size);

    juce::Image frameNormal_, frameSelected_;
    int anchorX_ = 0;
    int anchorY_ = 0;
};

/** The nine coloured point pictures (19 x 38, two frames) and their colours, same index. */
struct FXPointImages
{
    static const std::vector<juce::Image>& getDefault();
    static const std::vector<juce::Colour>& pointColors();
};
