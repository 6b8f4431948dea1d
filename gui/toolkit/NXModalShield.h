#pragma once
// What makes a window modal to one editor only: a clear cover over the editor that takes its mouse
// input and brings the window forward when clicked. The framework's modal state is global to the
// process, and a VST2 wrapper asked to close its editor while any component is modal defers deleting
// it; a host that removes the plug-in soon after has the editor deleted on the host's thread while
// the plug-in's message thread is still painting it. The cover gives the musician the same modal
// window without that state. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class NXModalShield : public juce::Component, private juce::ComponentListener
{
public:
    /** Covers blocked, following its size, until destroyed; a click on it brings window forward. */
    NXModalShield(juce::Component& blocked, juce::Component& window);
    ~NXModalShield() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    void componentMovedOrResized(juce::Component& blocked, bool wasMoved, bool wasResized) override;

    juce::Component::SafePointer<juce::Component> blocked_;
    juce::Component& window_;
};
