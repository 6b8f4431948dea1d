#pragma once
// The envelope curve editor: five consecutive parameters (start delay, attack, decay, sustain level,
// release) drawn as an envelope over a baseline, with a draggable handle on each corner. Times map to
// a handle's travel with a fourth-root curve, so short times get most of the travel; the sustain
// handle moves up and down in decibels. Under the picture the name and a number field of the handle
// last hovered; Ctrl-click resets the hovered handle's parameter, or all five away from the handles.
// Message thread only.

#include "gui/toolkit/MultiParametersAutomationControl.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXPluginExtAPI;
class NXParameterList;
class NXTextSlider;

class NXADSRCurve : public juce::Component, public juce::Slider::Listener, public MultiParametersAutomationControl
{
public:
    struct CurvePoint
    {
        float x = 0.0f;     // pixels right of the drawing origin
        float y = 0.0f;     // pixels above the baseline, 0 to 90
        float value = 0.0f; // in the parameter's own unit
        float min = 0.0f;
        float max = 0.0f;
    };
    static constexpr int numHandles = 5;
    static constexpr int startHandle = 0, attackHandle = 1, decayHandle = 2, sustainHandle = 3, releaseHandle = 4;
    static constexpr int originX = 6, baselineY = 106, topHeight = 90;

    NXADSRCurve(int firstParameter, int lastParameter, NXPluginExtAPI* api, NXParameterList* list);
    ~NXADSRCurve() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void update() override;

    /** Places the handles from their values. */
    void repositionHandles();
    /** Where handle i's centre is drawn, in component coordinates. */
    juce::Point<int> handleCentre(int i) const;

    std::array<std::pair<float, float>, numHandles> handleRanges {};
    std::array<CurvePoint, numHandles> handles {};
    std::array<juce::Image, numHandles> handleImages;
    bool hasStartHandle = true;
    int hoveredHandle = -1;
    int grabOffsetX = 0, grabOffsetY = 0;
    int hitRadius = 0;
    int handleSize = 0;
    juce::Point<int> pressPosition;
    std::unique_ptr<juce::Label> nameLabel;
    std::array<std::unique_ptr<NXTextSlider>, numHandles> valueSliders;
    int firstParameter, lastParameter;
    NXPluginExtAPI* api;
    NXParameterList* list;
    juce::StringArray handleNames;

private:
    void readValues();
    /** Sends a handle's value, inside a host gesture where the host needs one. */
    void send(int handle, float value);
    /** The handle whose drag gesture is open, or -1. */
    int draggedHandle_ = -1;
};
