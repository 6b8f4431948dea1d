// The MIDI page: MIDI out, how exported files tell strings apart, MIDI guitar mode with the channel
// of each string, velocity layers, sensitivity and the automatic note-off velocity. Preferences
// that are not parameters go both into the parameter list and, at once, into the settings file.
#include "gui/pages/settings/NXSettingsPanelV1.h"

#include "BinaryData.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include "music/NXRiffer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

#define MIDI_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

namespace
{
namespace pid = QOMParamId;

const char* const midiOutTooltip = "MIDI Out\n*Toggle on MIDI Out, add a midi track in project and set the input to "
                                   "midi out of Kestro. Then any notes being played will be converted to midi, "
                                   "including those by strum and tab.";

// Gives the spelling in which this page stores its switches in the settings file.
juce::String trueOrFalse(bool on)
{
    return on ? "true" : "false";
}
} // namespace

// The api must not be null, since the callbacks use it untested, while the list and the instrument
// may be. Without a usable list the switches start off, neither export mode is lit and the strings
// get channels 6 down to 1. Starting states are set without notification, so opening the page
// writes nothing.
NXSettingsPanelV1::MidiPage::MidiPage(juce::Component* window, NXPluginExtAPI* api_, NXParameterList* list_,
                                      NXInstrument* instrument_)
    : NXSettingsPageBase(window), api(api_), list(list_), instrument(instrument_)
{
    auto* p = params();
    midiOutButton = std::make_unique<NXSimpleStateButton>(this, MIDI_PICTURE(SettingsCheckBox));
    midiOutButton->setToggleState(p != nullptr && p->midiOut, juce::dontSendNotification);
    addAndMakeVisible(*midiOutButton);
    midiOutButton->setTooltip(midiOutTooltip);

    // NEEDS_TRANS leaves the key as it is, and the translation happens in the loop below, when the
    // tooltip is set.
    const char* radioTips[] = { NEEDS_TRANS("MIDIChannelModeC"), NEEDS_TRANS("MIDIKeySWModeC") };
    for (size_t k = 0; k < exportModeButtons.size(); ++k)
    {
        auto& radio = exportModeButtons[k];
        radio = std::make_unique<NXRadioButton>(this, nullptr, static_cast<int>(k), MIDI_PICTURE(SettingsRadio),
                                                nullptr, -1, juce::String(), nullptr);
        addAndMakeVisible(*radio);
        radio->setTooltip(juce::translate(radioTips[k]));
        // The button's index is the stored export mode: 0 lights the first and 1 the second.
        radio->setToggleState(p != nullptr && p->exportMode == static_cast<int>(k), juce::dontSendNotification);
    }

    guitarModeButton = std::make_unique<NXSimpleStateButton>(this, MIDI_PICTURE(SettingsCheckBox));
    guitarModeButton->setToggleState(p != nullptr && p->midiGuitarModeOn, juce::dontSendNotification);
    addAndMakeVisible(*guitarModeButton);

    invertButton = std::make_unique<FXClickTextButton>(this, MIDI_PICTURE(AlertButton));
    addAndMakeVisible(*invertButton);
    invertButton->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    invertButton->setButtonText(juce::translate("MIDIInvert"));
    invertButton->hasTextColour_ = true;
    invertButton->customTextColour_ = juce::Colour(NXLookAndFeelWhite::textColour_);

    // This button is given the list and a parameter id, unlike the plain check boxes above, and
    // the constructor sets no toggle state for it.
    autoOffVelButton =
        std::make_unique<FXStateButton>(this, MIDI_PICTURE(SettingsCheckBox), list, pid::autoOffVelocity);
    addAndMakeVisible(*autoOffVelButton);
    guitarModeButton->setTooltip(juce::translate("MIDIGuitarModeSwitchC"));
    autoOffVelButton->setTooltip(juce::translate("AutoOffVelC"));

    for (size_t i = 0; i < channelBoxes.size(); ++i)
    {
        auto& box = channelBoxes[i];
        box = std::make_unique<NXSimpleComboBox>(this, MIDI_PICTURE(SettingsChannelBox));
        addAndMakeVisible(*box);
        box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
        box->setTooltip({});
        // The item id is the channel as shown, 1 to 16, and the item index is one less, 0 to 15.
        // comboBoxChanged() relies on both.
        for (int channel = 1; channel <= 16; ++channel)
            box->addItem(juce::String(channel), channel);
        // stringChannels counts from 0, so a stored 4 selects id 5. In the fallback the first box
        // gets channel 6 and the last, with i = 5, gets channel 1.
        box->setSelectedId(p != nullptr ? p->stringChannels[i] + 1 : static_cast<int>(6 - i),
                           juce::dontSendNotification);
    }

    // The sliders are handed the address of the instrument's own thresholds, so the instrument has
    // to outlive this page. Without an instrument the pointer stays null, which resized() checks.
    if (instrument != nullptr)
    {
        velThresholdSliders = std::make_unique<NXMultipleSlidersV1>(&instrument->velocityThresholds);
        addAndMakeVisible(*velThresholdSliders);
        velThresholdSliders->setTooltip(juce::translate("VelLayThresC"));
    }
    velSensSlider = std::make_unique<NXSliderH>(this, 1.0f, list, pid::velocitySensitivity);
    addAndMakeVisible(*velSensSlider);
    velSensSlider->setTooltip(juce::translate("VelSensC"));
    velSensText = std::make_unique<NXTextSlider>(this, 1.0, MIDI_PICTURE(SettingsReadout), list,
                                                 pid::velocitySensitivity, "Velocity Sensitivity", false);
    addAndMakeVisible(*velSensText);
    velSensText->setTooltip(juce::translate("VelSensC"));
    // Registering the pair is what lets the slider callbacks find a partner. For an unregistered
    // slider movePair() returns false and sends nothing.
    addSliderPair(velSensSlider.get(), velSensText.get());
}

// The base class still holds plain pointers to both sensitivity sliders after they are deleted
// here. Destroying that list does not follow them, but no pair helper may be called from this
// point on.
NXSettingsPanelV1::MidiPage::~MidiPage()
{
    velThresholdSliders.reset();
    velSensText.reset();
    velSensSlider.reset();
    for (auto it = channelBoxes.rbegin(); it != channelBoxes.rend(); ++it)
    {
        (*it)->setLookAndFeel(nullptr);
        it->reset();
    }
    invertButton->setLookAndFeel(nullptr);
    invertButton.reset();
    autoOffVelButton.reset();
    guitarModeButton.reset();
    for (auto it = exportModeButtons.rbegin(); it != exportModeButtons.rend(); ++it)
        it->reset();
    midiOutButton.reset();
}

// Null for a missing list or one of another class. The handlers then still write the settings file
// and skip just the copy in memory.
QOMParameterList* NXSettingsPanelV1::MidiPage::params() const
{
    return dynamic_cast<QOMParameterList*>(list);
}

void NXSettingsPanelV1::MidiPage::paint(juce::Graphics& g)
{
    // The first box spans 16.5 to 177.5 and holds MIDI out, export mode and guitar mode with its
    // channels. The second spans 196.5 to 327.5 and holds the velocity controls.
    paintGround(g, { { 16.5f, 161.0f }, { 196.5f, 131.0f } });
    useCaptionFont(g);
    caption(g, NEEDS_TRANS("MIDIOut"), 57, 22, 100, 30);
    caption(g, NEEDS_TRANS("MIDIExportMode"), 32, 52, 100, 30);
    caption(g, NEEDS_TRANS("MIDIChannelMode"), 142, 52, 100, 30);
    caption(g, NEEDS_TRANS("MIDIKeySWMode"), 223, 52, 100, 30);
    caption(g, NEEDS_TRANS("MIDIGuitarModeSwitch"), 56, 82, 100, 30);
    caption(g, NEEDS_TRANS("VelLayThres"), 32, 202, 200, 30);
    // This caption and the percent sign take their place from the sliders' bounds, so they follow
    // a change in resized(). The other captions have fixed positions.
    sliderCaption(g, NEEDS_TRANS("VelSens"), 32, *velSensSlider);
    caption(g, NEEDS_TRANS("AutoOffVel"), 56, 292, 100, 30);
    unitBeside(g, *velSensText, "%");
}

void NXSettingsPanelV1::MidiPage::resized()
{
    midiOutButton->setBounds(32, 29, 15, 15);
    // The two buttons land at x = 124 and 205, each 18 pixels left of its caption in paint().
    for (size_t k = 0; k < exportModeButtons.size(); ++k)
        exportModeButtons[k]->setBounds(124 + 81 * static_cast<int>(k), 59, 15, 15);
    guitarModeButton->setBounds(32, 89, 15, 15);
    // With a step of 70 and a width of 60, the six boxes run from x = 57 to 467.
    for (size_t i = 0; i < channelBoxes.size(); ++i)
        channelBoxes[i]->setBounds(57 + 70 * static_cast<int>(i), 114, 60, 26);
    invertButton->setBounds(56, 114 + 33, 90, 20);
    // The velocity rows are all measured from the invert button: it sits at y = 147, so the
    // thresholds are at 233, the sensitivity at 264 and the note-off switch at 299. Moving the
    // button moves all three.
    const int thresholdsY = invertButton->getY() + 86;
    if (velThresholdSliders != nullptr)
        velThresholdSliders->setBounds(56, thresholdsY, 412, 26);
    velSensSlider->setBounds(117, thresholdsY + 31, 290, 26);
    velSensText->setBounds(413, velSensSlider->getY(), 30, 26);
    autoOffVelButton->setBounds(32, velSensSlider->getY() + 35, 15, 15);
}

void NXSettingsPanelV1::MidiPage::buttonClicked(juce::Button* button)
{
    auto* p = params();
    for (size_t k = 0; k < exportModeButtons.size(); ++k)
    {
        // There are exactly two buttons, so 1 - k below is the index of the other one; a third
        // mode would need different logic.
        if (button != exportModeButtons[k].get())
            continue;
        // Two toggles without a group: each click leaves exactly one lit.
        exportModeButtons[1 - k]->setToggleState(!button->getToggleState(), juce::dontSendNotification);
        // Both states are settled by now, so the first button alone decides the mode. The file's
        // word, exportMode, exportByChannel and the riffer's copy all come from this one value and
        // have to agree.
        const bool channel = exportModeButtons[0]->getToggleState();
        writeInfo("midiExportMode", channel ? "channel" : "strman");
        if (p != nullptr)
        {
            p->exportMode = channel ? 0 : 1;
            p->exportByChannel = channel;
            // The riffer keeps its own export mode and has to be told separately; it may be
            // absent.
            if (p->riffer != nullptr)
                p->riffer->exportMode = channel ? 0 : 1;
        }
        return;
    }
    if (button == invertButton.get())
    {
        // The ids are copied before any box changes. Without the copy the second half of the loop
        // would read boxes already overwritten: 6 5 4 3 2 1 would become 1 2 3 3 2 1 instead of 1
        // 2 3 4 5 6.
        std::array<int, numStrings> ids {};
        for (size_t i = 0; i < channelBoxes.size(); ++i)
            ids[i] = channelBoxes[i]->getSelectedId();
        // A box whose channel stays reports nothing, so nothing is written for it.
        for (size_t j = 0; j < channelBoxes.size(); ++j)
            channelBoxes[j]->setSelectedId(ids[numStrings - 1 - j], juce::sendNotificationAsync);
        return;
    }
    if (button == midiOutButton.get())
    {
        writeInfo("midiOut", trueOrFalse(button->getToggleState()));
        if (p != nullptr)
            p->midiOut = button->getToggleState();
        return;
    }
    if (button == guitarModeButton.get())
    {
        writeInfo("midiGuitarMode", trueOrFalse(button->getToggleState()));
        if (p != nullptr)
            p->midiGuitarModeOn = button->getToggleState();
        return;
    }
    // Off is sent as -1, not 0. This goes through the plugin API as a parameter change, so unlike
    // the switches above it writes no key to the settings file here.
    if (button == autoOffVelButton.get())
        api->setParameterFromGUI(pid::autoOffVelocity, button->getToggleState() ? 1.0f : -1.0f);
}

void NXSettingsPanelV1::MidiPage::comboBoxChanged(juce::ComboBox* box)
{
    // Boxes and keys count in opposite directions: box 0 writes "midiGuitarChannel6" and box 5
    // writes "midiGuitarChannel1". The parameter takes the zero-based channel and the file the
    // shown one, so choosing channel 3 in box 0 stores 2 in stringChannels[0] and "3" in the file.
    for (size_t i = 0; i < channelBoxes.size(); ++i)
    {
        // Id 0 means that nothing is selected, so there is no channel to store.
        if (box != channelBoxes[i].get() || box->getSelectedId() == 0)
            continue;
        if (auto* p = params())
            p->stringChannels[i] = box->getSelectedItemIndex();
        writeInfo("midiGuitarChannel" + juce::String(numStrings - static_cast<int>(i)),
                  juce::String(box->getSelectedId()));
        return;
    }
}

void NXSettingsPanelV1::MidiPage::sliderValueChanged(juce::Slider* slider)
{
    // The result can be ignored, because the sensitivity pair is the one pair of sliders this page
    // registers.
    movePair(*api, slider);
}

void NXSettingsPanelV1::MidiPage::sliderDragStarted(juce::Slider* slider)
{
    beginPairGesture(*api, slider);
}

void NXSettingsPanelV1::MidiPage::sliderDragEnded(juce::Slider* slider)
{
    endPairGesture(*api, slider);
}

// The slider pair is tried first, and followRefresh() clears the flag of the member it handles.
// For the note-off button there is no partner to move, so clearing its flag is all that is left to
// do.
void NXSettingsPanelV1::MidiPage::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (!followRefresh(source) && source == static_cast<juce::ChangeBroadcaster*>(autoOffVelButton.get()))
        autoOffVelButton->setNeedsUpdate(false);
}
