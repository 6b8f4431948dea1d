/*
 * Shows two of the owner's labels while the peg is pressed and announces each press with a change
 * message, so the owner can fill them.
 */
#include "gui/toolkit/NXTuner.h"
#include "gui/toolkit/NXLabel.h"

NXTuner::NXTuner(NXLabel*& firstLabel, NXLabel*& secondLabel, juce::Slider::Listener* listener, double,
                 const char* data, int size, NXParameterList* list, int id)
    : NXKnob(listener, 1.0, data, size, list, id), firstLabel_(firstLabel), secondLabel_(secondLabel)
{
    setMouseDragSensitivity(20);
}

void NXTuner::mouseDown(const juce::MouseEvent& e)
{
    NXSliderAndKnob::mouseDown(e);
    lastValue = getValue();
    if (firstLabel_ != nullptr)
        firstLabel_->setVisible(true);
    if (secondLabel_ != nullptr)
        secondLabel_->setVisible(true);
    // The message is delivered asynchronously: listeners run after this handler has returned, not
    // inside the call.
    sendChangeMessage(); // the owner fills the labels with the string's tuning
}

void NXTuner::mouseUp(const juce::MouseEvent& e)
{
    juce::Slider::mouseUp(e);
    if (firstLabel_ != nullptr)
        firstLabel_->setVisible(false);
    if (secondLabel_ != nullptr)
        secondLabel_->setVisible(false);
}
