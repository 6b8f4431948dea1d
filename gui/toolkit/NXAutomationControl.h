#pragma once
// The binding of one editor widget to one parameter id.
//
// A bound widget enters itself in the parameter list's control table from the end of its
// construction to the start of its destruction, so the table is filled only while an editor shows
// its pages. Message thread only: the host and the audio thread never reach a widget. They raise
// the id's needs-update flag in the parameter list (an atomic per id), and the controller's timer
// (message thread) serves the flags by calling checkUpdate() of the registered control.

#include "params/NXBoundControl.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class NXParameterList;
class NXParam;

class NXAutomationControl : public juce::ChangeBroadcaster, public NXBoundControl
{
public:
    /** Registers under id when list is given; owner, when given, hears the refresh messages. */
    NXAutomationControl(juce::ChangeListener* owner, NXParameterList* list, int id);
    ~NXAutomationControl() override;

    /** Runs update() while the parameter is flagged as changed elsewhere; leaves the flag set. */
    void checkUpdate() override;
    /** The widget shows the parameter's current value without reporting it back. */
    virtual void update() = 0;

    /** Whether a change made elsewhere waits to be shown (the parameter list's flag of the id). */
    virtual bool needsUpdate() const noexcept;
    virtual void setNeedsUpdate(bool flagged) noexcept;

    /** Opens the MIDI controller assignment window for this control's parameter. */
    void popUpAutomationWindow();
    /** What popUpAutomationWindow opens; the editor installs the window, tests a recorder. */
    static std::function<void(NXAutomationControl&)>& automationWindowOpener();
    /** The window opened for this control's parameter: it goes when the control goes (a host may
        close the plug-in's window while it is open), and opening another replaces it. */
    void keepAutomationWindow(juce::Component* window);

    /** Shows and reports another parameter of the same list (-1: none) without entering the control
        table: for widgets whose owner keeps the table entries of a whole run of ids. */
    void rebind(int id) noexcept;

    int getParamId() const noexcept { return paramId_; }
    NXParameterList* getParameterList() const noexcept { return paramList_; }
    NXParam* getParam() const noexcept { return param_; }

protected:
    int paramId_ = -1;
    NXParameterList* paramList_ = nullptr;
    NXParam* param_ = nullptr;

private:
    juce::Component::SafePointer<juce::Component> automationWindow_;
};
