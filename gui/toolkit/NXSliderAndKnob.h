#pragma once
// The base of every parameter-bound rotary or linear control drawn from a picture: a JUCE slider
// bound to one parameter id, with range and tooltip from the parameter's record, feeding the panel's
// shared read-out label. The widget never writes its parameter: changes reach the owner through the
// slider listener, which writes them with setParameterFromGUI. Message thread only.

#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXImageControl.h"
#include <juce_gui_basics/juce_gui_basics.h>

class NXSliderAndKnobLabel;

class NXSliderAndKnob : public juce::Slider, public NXImageControl, public NXAutomationControl
{
public:
    NXSliderAndKnob(juce::Slider::Listener* listener, double interval, const char* imageData, int imageSize,
                    NXParameterList* list, int id);
    /** Detaches the shared read-out, which outlives the knob on its page. */
    ~NXSliderAndKnob() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void valueChanged() override;
    void update() override;

    /** The read-out text of a value: 3 decimals for intervals below 0.01, 2 below 0.1, 1 below 1,
        else the shortest form with up to six significant digits ("12", not "12.0"). */
    static juce::String formatValue(double value, double interval);

    /** Where a value lies in a range, 0 to 1. A range of no width gives 0; a logarithmic scale
        whose minimum is not above 0 has no logarithm there and is measured linearly instead. */
    static double proportionOf(double value, double minimum, double maximum, bool logarithmic = false);

    /** The shared read-out attached to this control; set only by the label's setOwner. */
    NXSliderAndKnobLabel* valueLabel = nullptr;
};
