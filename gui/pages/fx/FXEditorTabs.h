#pragma once
// What the compressor, delay and reverb editors share around their controls: the four page tabs on
// the left edge (the editor's own tab lit, the others ask the effects page to switch) and the
// effects-rack switch, which writes `fxOn` as +1 or -1. Message thread only.

#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include <array>
#include <memory>

class NXPluginExtAPI;
class QOMParameterList;

struct FXEditorTabs
{
    /** page: the editor's own tab (0 compressor, 1 EQ, 2 delay, 3 reverb). */
    FXEditorTabs(juce::Button::Listener* listener, QOMParameterList* list, int page);

    void addTo(juce::Component& editor);
    void place();
    /** The switch message of a tab other than the editor's own, or null. */
    const char* messageFor(const juce::Button* button) const noexcept;
    /** Writes the rack switch's state to `fxOn` (+1 on, -1 off). */
    void writeRackSwitch(NXPluginExtAPI& api) const;

    int page;
    std::array<std::unique_ptr<FXRadioButton>, 4> tabs;
    std::unique_ptr<FXStateButton> rackSwitch;
};

/** An effect's own switch while the rack is off: it keeps its state, but is dimmed and its tooltip
    says that the effect does not sound. */
void showRackState(juce::Button& effectSwitch, bool rackOn);
