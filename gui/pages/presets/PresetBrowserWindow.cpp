/*
 * Builds the common window around a browser body and fixes the order in which the two come apart.
 * A derived class passes its finished body to hold, which sizes and places the window around it.
 */
#include "gui/pages/presets/PresetBrowserWindow.h"

PresetBrowserWindow::PresetBrowserWindow(juce::ChangeListener* listener) : NXWindowWhite("presetWindow")
{
    if (listener != nullptr)
        addChangeListener(listener);
}

PresetBrowserWindow::~PresetBrowserWindow()
{
    // The window only points at the body, so it must let go of it before the body is deleted.
    clearContentComponent();
    content.reset();
}

void PresetBrowserWindow::hold(std::unique_ptr<PresetContent> body, int minimumWidth, int minimumHeight)
{
    content = std::move(body);
    if (content != nullptr)
        setContentNonOwned(content.get(), true);
    setAlwaysOnTop(true);
    // The largest size is the display's user area; without a display there is nothing to fit.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = displays.getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    const auto area = display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 8192, 8192);
    // jmax keeps the largest size from falling below the least size on a small display.
    setResizeLimits(minimumWidth, minimumHeight, juce::jmax(minimumWidth, area.getWidth()),
                    juce::jmax(minimumHeight, area.getHeight()));
    if (const auto* primary = displays.getPrimaryDisplay())
        setCentrePosition(primary->userArea.getCentre());
}
