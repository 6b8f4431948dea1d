/*
 * Steps through a three-frame picture strip on a timer and repaints only when the frame changes.
 */
#include "gui/toolkit/NXString.h"
#include "gui/toolkit/NXClickButton.h"

NXString::NXString(const char* data, int size) : NXImageControl(data, size)
{
    if (image_.isValid())
        setSize(image_.getWidth(), image_.getHeight() / 3); // one frame
    startTimer(31);
}

NXString::~NXString()
{
    stopTimer();
}

void NXString::paint(juce::Graphics& g)
{
    NXStrip::drawFrame(g, image_, frame_, getWidth(), getHeight());
}

void NXString::timerCallback()
{
    // Once vibrating_ is cleared, the next tick jumps straight to frame 0 from either other frame.
    const int next = vibrating_ ? (frame_ + 1) % 3 : 0;
    if (next == frame_)
        return;
    frame_ = next;
    repaint();
}
