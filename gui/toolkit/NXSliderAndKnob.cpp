/*
 * Ties a slider to one parameter record and keeps an attached read-out label in step with it. User
 * changes go out through the slider listener, whereas update() pulls the stored value in without
 * notifying that listener and sends a change message instead. The static helpers turn a value into
 * read-out text and into a position within a range.
 */
#include "gui/toolkit/NXSliderAndKnob.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"
#include "params/NXParameterList.h"

#include <sstream>

NXSliderAndKnob::NXSliderAndKnob(juce::Slider::Listener* listener, double interval, const char* imageData,
                                 int imageSize, NXParameterList* list, int id)
    : NXImageControl(imageData, imageSize), NXAutomationControl(dynamic_cast<juce::ChangeListener*>(listener), list, id)
{
    if (listener != nullptr)
        addListener(listener);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    setSliderStyle(juce::Slider::RotaryVerticalDrag);
    setMouseDragSensitivity(100);
    if (param_ != nullptr)
    {
        setRange(param_->minValue, param_->maxValue, interval);
        setValue(paramList_->getParameter(paramId_), juce::dontSendNotification);
        setTooltip(param_->fullText);
    }
}

NXSliderAndKnob::~NXSliderAndKnob()
{
    // The label holds a pointer back to this knob, so it has to be cleared before the knob is
    // gone.
    if (valueLabel != nullptr)
        valueLabel->setOwner(nullptr);
}

void NXSliderAndKnob::mouseDown(const juce::MouseEvent& e)
{
    if (param_ != nullptr)
    {
        // Right or Alt comes first, but only for an automatable parameter; otherwise a held Ctrl
        // can still reset the value.
        if ((e.mods.isRightButtonDown() || e.mods.isAltDown()) && param_->automatable)
            popUpAutomationWindow();
        else if (e.mods.isCtrlDown() && param_->resettable)
            setValue(param_->defaultValue, juce::sendNotificationAsync);
    }
    juce::Slider::mouseDown(e);
}

void NXSliderAndKnob::valueChanged()
{
    if (valueLabel != nullptr)
        valueLabel->setText(formatValue(getValue(), getInterval()), juce::dontSendNotification);
}

void NXSliderAndKnob::update()
{
    setValue(paramList_->getParameter(paramId_), juce::dontSendNotification);
    // A silent setValue() does not call valueChanged(), so the read-out would keep the old number
    // without this.
    valueChanged();
    sendChangeMessage();
}

juce::String NXSliderAndKnob::formatValue(double value, double interval)
{
    // An interval of 0.05 gives two decimals, so 0.5 reads "0.50".
    const int decimals = interval < 0.01 ? 3 : interval < 0.1 ? 2 : interval < 1.0 ? 1 : 0;
    if (decimals > 0)
        return juce::String(value, decimals);
    std::ostringstream shortest; // the stream's default form: six significant digits, no trailing zeros
    shortest << value;
    return shortest.str();
}

double NXSliderAndKnob::proportionOf(double value, double minimum, double maximum, bool logarithmic)
{
    // The negated comparison also catches a NaN width, which "<= 0" would let through.
    if (!(maximum - minimum > 0.0))
        return 0.0;
    double proportion = (value - minimum) / (maximum - minimum);
    // For a range of 20 to 20000, the value 200 gives log10(10) / log10(1000), a third of the way,
    // against about 0.009 on the linear scale.
    if (logarithmic && minimum > 0.0 && value > 0.0)
        proportion = std::log10(value / minimum) / std::log10(maximum / minimum);
    return std::isfinite(proportion) ? juce::jlimit(0.0, 1.0, proportion) : 0.0;
}
