#pragma once
// The binding of one editor widget to one parameter id. A bound widget enters itself in the
// parameter list's control table while it exists, so the table is filled only while an editor
// shows its pages. Message thread, except skipNextEcho, which host and audio threads set.

#include <juce_events/juce_events.h>
#include <atomic>

class NXParameterList;

class NXAutomationControl
{
public:
    NXAutomationControl(NXParameterList& list, int paramId);
    virtual ~NXAutomationControl();

    int getParamId() const noexcept { return paramId; }
    juce::ChangeBroadcaster& getBroadcaster() noexcept { return broadcaster; }

    /** The widget takes the parameter's current value without reporting it back. */
    virtual void update() {}

    /** Called every 100 ms: a value that came from the host or the audio thread reaches the widget. */
    void checkUpdate();

    /** The parameter changed elsewhere: the widget's own echo of the change is to be ignored. */
    std::atomic<bool> skipNextEcho { false };

private:
    NXParameterList& list;
    const int paramId;
    juce::ChangeBroadcaster broadcaster;
};
