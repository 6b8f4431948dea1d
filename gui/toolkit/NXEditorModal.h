#pragma once
// A window modal to the plug-in editors on the desktop, not through the framework's global modal
// state: a VST2 wrapper asked to close its editor while a component is modal defers deleting it, and
// a host that then removes the plug-in deletes that editor on its own thread while the plug-in's
// message thread is still painting it. Shields cover every editor and every window of another modal
// still open (a question asked over a chooser); the first answer is the only one, and the window goes
// once the click that gave it has returned. Message thread only.

#include "gui/toolkit/NXModalShield.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class NXEditorModal : private juce::ComponentListener
{
public:
    /** Shows window, modal to the editors; answer gets the result of the first finish, or 0 once
        every editor it held has gone (the window goes with them). Owned by itself. */
    static NXEditorModal& show(std::unique_ptr<juce::Component> window, std::function<void(int)> answer);

    /** Answers with result, the first time only, and lets the window go. */
    void finish(int result);

private:
    NXEditorModal(std::unique_ptr<juce::Component> window, std::function<void(int)> answer);
    ~NXEditorModal() override;

    void componentBeingDeleted(juce::Component& editor) override;
    static std::vector<NXEditorModal*>& open();

    std::unique_ptr<juce::Component> window_;
    std::function<void(int)> answer_;
    std::vector<juce::Component::SafePointer<juce::Component>> editors_;
    std::vector<std::unique_ptr<NXModalShield>> shields_;
    bool finished_ = false;
};
