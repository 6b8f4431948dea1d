/*
 * Stretches a child component over another one and answers a click on it by raising a separate
 * window.
 */
#include "gui/toolkit/NXModalShield.h"

NXModalShield::NXModalShield(juce::Component& blocked, juce::Component& window) : blocked_(&blocked), window_(window)
{
    setAlwaysOnTop(true);
    setBounds(blocked.getLocalBounds());
    blocked.addAndMakeVisible(this);
    blocked.addComponentListener(this);
}

NXModalShield::~NXModalShield()
{
    // The covered component may be deleted first, which clears this pointer and leaves nothing to
    // detach from.
    if (blocked_ != nullptr)
    {
        blocked_->removeComponentListener(this);
        blocked_->removeChildComponent(this);
    }
}

void NXModalShield::mouseDown(const juce::MouseEvent&)
{
    window_.toFront(true);
}

void NXModalShield::componentMovedOrResized(juce::Component& blocked, bool, bool wasResized)
{
    if (wasResized)
        setBounds(blocked.getLocalBounds());
}
