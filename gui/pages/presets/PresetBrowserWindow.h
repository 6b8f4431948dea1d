#pragma once
// The white window around a browser body of any kind: it owns the body and shows it as its content;
// the body sends the window's change message after it loaded a preset. Message thread only.

#include "gui/pages/presets/PresetContent.h"
#include "gui/toolkit/NXAlertWindow.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class PresetBrowserWindow : public NXWindowWhite, public juce::ChangeBroadcaster
{
public:
    ~PresetBrowserWindow() override;

    std::unique_ptr<PresetContent> content;

protected:
    /** A window named "presetWindow" whose change messages reach the listener (when given). */
    explicit PresetBrowserWindow(juce::ChangeListener* listener);
    /** Shows the body (when there is one) as the content, always on top, resizable from the least size
        up to the user area of the display that holds the window, centred on the main display. */
    void hold(std::unique_ptr<PresetContent> body, int minimumWidth, int minimumHeight);
};
