/*
 * Recentres the wheel on release, with listeners called synchronously while returningToCentre is
 * still set.
 */
#include "gui/toolkit/NXBender.h"

void NXBender::mouseUp(const juce::MouseEvent& e)
{
    NXKnob::mouseUp(e);
    returningToCentre = true;
    setValue((getMinimum() + getMaximum()) / 2.0, juce::sendNotificationSync);
    returningToCentre = false;
}
