/*
 * Builds, places and interprets the controls that the effect editors share. The owner constructs
 * the struct, adds the buttons with addTo, positions them with place during its own layout, and
 * then asks messageFor and writeRackSwitch what a click means. The struct handles no clicks
 * itself: they go to the listener passed in.
 */
#include "gui/pages/fx/FXEditorTabs.h"
#include "base/NXPluginExtAPI.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>

FXEditorTabs::FXEditorTabs(juce::Button::Listener* listener, QOMParameterList* list, int p) : page(p)
{
    // The order is the page number and must match tabY in place and messages in messageFor.
    static const struct
    {
        const char* data;
        int size;
        const char* tip;
    } pictures[4] = { { BinaryData::FXTabCompressor_png, BinaryData::FXTabCompressor_pngSize,
                        NEEDS_TRANS("Compressor") },
                      { BinaryData::FXTabEQ_png, BinaryData::FXTabEQ_pngSize, NEEDS_TRANS("EQ") },
                      { BinaryData::FXTabEcho_png, BinaryData::FXTabEcho_pngSize, NEEDS_TRANS("Echo") },
                      { BinaryData::FXTabReverb_png, BinaryData::FXTabReverb_pngSize, NEEDS_TRANS("Reverb") } };
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        tabs[i] = std::make_unique<FXRadioButton>(listener, pictures[i].data, pictures[i].size);
        tabs[i]->setTooltip(juce::translate(pictures[i].tip));
        tabs[i]->setToggleState(static_cast<int>(i) == page, juce::dontSendNotification);
    }
    // Given no list and -1 as its id, the switch has no parameter to follow, so its state is set
    // by hand below.
    rackSwitch = std::make_unique<FXStateButton>(listener, BinaryData::FXRackSwitch_png,
                                                 BinaryData::FXRackSwitch_pngSize, nullptr, -1);
    rackSwitch->setTooltip(juce::translate("Bypass"));
    rackSwitch->setToggleState(list->getParameter(QOMParamId::fxOn) > 0.5f, juce::dontSendNotification);
}

void FXEditorTabs::addTo(juce::Component& editor)
{
    for (auto& t : tabs)
        editor.addAndMakeVisible(*t);
    editor.addAndMakeVisible(*rackSwitch);
}

void FXEditorTabs::place()
{
    static const int tabY[4] = { 56, 101, 146, 192 };
    for (size_t i = 0; i < tabs.size(); ++i)
        tabs[i]->setBounds(11, tabY[i], 36, 35);
    rackSwitch->setBounds(84, 109, 26, 26);
}

const char* FXEditorTabs::messageFor(const juce::Button* button) const noexcept
{
    static const char* const messages[4] = { "EnableComp", "EnableEQ", "EnableDelay", "EnableReverb" };
    // Null means either the editor's own tab or a button that is no tab; a caller must tell those
    // apart itself.
    for (size_t i = 0; i < tabs.size(); ++i)
        if (button == tabs[i].get())
            return static_cast<int>(i) == page ? nullptr : messages[i];
    return nullptr;
}

void showRackState(juce::Button& effectSwitch, bool rackOn)
{
    effectSwitch.setAlpha(rackOn ? 1.0f : 0.35f);
    effectSwitch.setTooltip(rackOn ? juce::translate("OnOff") : juce::translate("OnOffRackOff"));
}

void FXEditorTabs::writeRackSwitch(NXPluginExtAPI& api) const
{
    // -1 reads as off because a switch counts as on only above 0.5.
    api.setParameterFromGUI(QOMParamId::fxOn, rackSwitch->getToggleState() ? 1.0f : -1.0f);
}
