#pragma once
// The preset browser window of a preset bar: a white window around the browser body of the bar's
// kind (global, or one of the effect and amp kinds), with the kind's columns, filters and icon. It
// tells its listener (the bar) with a change message after the body loaded a preset. Message thread.

#include "gui/pages/presets/PresetBrowserWindow.h"
#include <memory>
#include <vector>

class NXPresetManager;
class QOMParameterList;

class NXPresetLoadingWindow : public PresetBrowserWindow
{
public:
    /** The window of a kind, over the parameter list's manager of that kind. */
    NXPresetLoadingWindow(juce::ChangeListener* listener, QOMParameterList* list, PresetType type);
    /** The same over a given manager (the parameter list's, or a test's). */
    NXPresetLoadingWindow(juce::ChangeListener* listener, QOMParameterList* list, PresetType type,
                          NXPresetManager* manager);

    /** Smallest size the window takes. */
    static constexpr int minimumWidth = 1000;
    static constexpr int minimumHeight = 400;

    /** The browser body of a kind with its columns, filters, icon and title, dragging owner; null for
        a kind without one. */
    static std::unique_ptr<PresetContent> makeBody(juce::Component* owner, QOMParameterList* list, PresetType type,
                                                   NXPresetManager& manager);

private:
    static std::unique_ptr<PresetContent> makeGlobalBody(juce::Component* owner, QOMParameterList* list,
                                                         NXPresetManager& manager);
    static std::unique_ptr<PresetContent> makeFXBody(juce::Component* owner, QOMParameterList* list, PresetType type,
                                                     NXPresetManager& manager);
};
