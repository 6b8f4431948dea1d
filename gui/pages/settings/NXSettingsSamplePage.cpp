// The Sample page: how the engine cycles through a note's takes, the extra cycles, the restart of
// every cycle, and the global envelope through the envelope curve editor.
#include "gui/pages/settings/NXSettingsPanelV1.h"

#include "BinaryData.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXADSRCurve.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParamIds.h"

#define SAMPLE_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

namespace pid = QOMParamId;

// The control position, the radio index and the caption order all describe the same cycle mode, so
// the tips, the buttons and the captions in paint have to stay in one order. The page sets its own
// size once the controls exist.
NXSettingsPanelV1::SamplePage::SamplePage(juce::Component* window, NXPluginExtAPI* api_, NXParameterList* list_,
                                          NXInstrument* instrument_)
    : NXSettingsPageBase(window), api(api_), list(list_), instrument(instrument_)
{
    cyclePlusButton = std::make_unique<FXStateButton>(this, SAMPLE_PICTURE(SettingsCheckBox), list, pid::cyclePlus);
    addAndMakeVisible(*cyclePlusButton);
    cyclePlusButton->setTooltip(juce::translate("CycleX3C"));

    // This button has no parameter behind it: it triggers an action, which buttonClicked passes to
    // the instrument.
    cycleResetButton = std::make_unique<FXClickTextButton>(this, SAMPLE_PICTURE(AlertButton));
    addAndMakeVisible(*cycleResetButton);
    cycleResetButton->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    cycleResetButton->setButtonText(juce::translate("CycleReset"));
    cycleResetButton->customTextColour_ = juce::Colour(NXLookAndFeelWhite::textColour_);
    cycleResetButton->hasTextColour_ = true;

    // Must exist before the radio buttons, since each of them is given a raw pointer to it.
    cycleModeGroup = std::make_unique<NXRadioButtonManager>();
    // Read by button index, so there must be at least as many tips as there are cycleModeButtons.
    const char* tips[] = { NEEDS_TRANS("SeparateCycleC"), NEEDS_TRANS("RoundRobinC"), NEEDS_TRANS("RandomC") };
    for (size_t i = 0; i < cycleModeButtons.size(); ++i)
    {
        auto& radio = cycleModeButtons[i];
        radio = std::make_unique<NXRadioButton>(this, cycleModeGroup.get(), static_cast<int>(i),
                                                SAMPLE_PICTURE(SettingsRadio), list, pid::cycleMode, juce::String(),
                                                nullptr);
        addAndMakeVisible(*radio);
        radio->setTooltip(juce::translate(tips[i]));
    }

    // The curve receives the api and the list itself, which is why this page has no handler for
    // envelope edits.
    envelopeCurve = std::make_unique<NXADSRCurve>(pid::startTime, pid::releaseTime, api, list);
    addAndMakeVisible(*envelopeCurve);
    // Has to come last: setSize calls resized at once, and resized uses every control made above
    // without testing for null.
    setSize(583, 565);
}

NXSettingsPanelV1::SamplePage::~SamplePage()
{
    // The radio buttons go before their group, because they were built with a pointer to it.
    for (auto it = cycleModeButtons.rbegin(); it != cycleModeButtons.rend(); ++it)
        it->reset();
    cycleModeGroup.reset();
    envelopeCurve.reset();
    cycleResetButton->setLookAndFeel(nullptr);
    cycleResetButton.reset();
    cyclePlusButton.reset();
}

void NXSettingsPanelV1::SamplePage::paint(juce::Graphics& g)
{
    paintGround(g, { { 16.5f, 101.0f }, { 136.5f, 199.0f } });
    useCaptionFont(g);
    caption(g, NEEDS_TRANS("SampleCycle"), 33, 21, 100, 30);
    // The three mode captions start 21 pixels to the right of their buttons: 77, 177 and 277
    // against 56, 156 and 256 in resized.
    caption(g, NEEDS_TRANS("SeparateCycle"), 77, 52, 100, 30);
    caption(g, NEEDS_TRANS("RoundRobinCycle"), 177, 52, 100, 30);
    caption(g, NEEDS_TRANS("RandomCycle"), 277, 52, 100, 30);
    caption(g, NEEDS_TRANS("CycleX3"), 57, 82, 100, 30);
    caption(g, NEEDS_TRANS("GlobalEnvelope"), 33, 142, 200, 30);
}

void NXSettingsPanelV1::SamplePage::resized()
{
    cyclePlusButton->setBounds(32, 89, 15, 15);
    cycleResetButton->setBounds(356, 56, 90, 20);
    // Columns are 100 apart, giving x 56, 156 and 256 for indexes 0, 1 and 2.
    for (size_t i = 0; i < cycleModeButtons.size(); ++i)
        cycleModeButtons[i]->setBounds(56 + 100 * static_cast<int>(i), 59, 15, 15);
    envelopeCurve->setBounds(27, 174, 515, 157);
}

// Serves real clicks and also the calls that changeListenerCallback forwards, so it must work from
// the state of the widgets and not assume a mouse click.
void NXSettingsPanelV1::SamplePage::buttonClicked(juce::Button* button)
{
    if (button == cycleResetButton.get())
    {
        // The audio thread advances the counters: it restarts them itself at its next block.
        if (instrument != nullptr)
            instrument->requestCycleReset();
        return;
    }
    // A switch parameter is sent as 1 for on and -1 for off, not as 1 and 0.
    if (button == cyclePlusButton.get())
        return api->setParameterFromGUI(pid::cyclePlus, button->getToggleState() ? 1.0f : -1.0f);
    // The loop only establishes that the sender is one of the radio buttons. The value comes from
    // the group's selection, so whichever of them reports, the same current choice is sent.
    for (auto& radio : cycleModeButtons)
        if (button == radio.get())
            return api->setParameterFromGUI(pid::cycleMode, static_cast<float>(cycleModeGroup->selected_));
}

void NXSettingsPanelV1::SamplePage::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // A value the widget took from its parameter is not sent back; a reset it made itself is.
    auto handle = [this](juce::Button* button, NXAutomationControl& control)
    {
        if (control.needsUpdate())
            control.setNeedsUpdate(false);
        else
            buttonClicked(button);
    };
    // The widget is passed twice because the handler needs two views of it: the button, to act on,
    // and the automation control, which carries the update flag. The casts compare like with like,
    // as the source arrives as a ChangeBroadcaster.
    if (source == static_cast<juce::ChangeBroadcaster*>(cyclePlusButton.get()))
        return handle(cyclePlusButton.get(), *cyclePlusButton);
    for (auto& radio : cycleModeButtons)
        if (source == static_cast<juce::ChangeBroadcaster*>(radio.get()))
            return handle(radio.get(), *radio);
}
