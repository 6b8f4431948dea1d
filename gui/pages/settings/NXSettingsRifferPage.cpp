// The Riffer page: the riff editor's preferences (export humanisation, auto scroll, guide lines,
// note display), kept in the settings file and the parameter list, and the riffer's metronome,
// swing and velocity humanisation parameters.
#include "gui/pages/settings/NXSettingsPanelV1.h"

#include "BinaryData.h"
#include "base/KRLocalPluginController.h"
#include "base/NXPluginExtAPI.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXTextSlider.h"
#include "guitar/QEFRiffer.h"
#include "music/NXConstants.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"

// Expands to two arguments, the embedded image's data and its size, so one use fills two
// parameters: RIFFER_PICTURE(SettingsCheckBox) becomes BinaryData::SettingsCheckBox_png,
// BinaryData::SettingsCheckBox_pngSize.
#define RIFFER_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

namespace pid = QOMParamId;

// Builds two kinds of control. The check boxes and the note display box know nothing of
// parameters: they are loaded here from the fields of params() and saved by buttonClicked and
// comboBoxChanged. The metronome sound box and the slider pairs are handed the list and a
// parameter id instead. The list may be null, or of another type, and the page still builds.
NXSettingsPanelV1::RifferPage::RifferPage(juce::Component* window, NXPluginExtAPI* api_, NXParameterList* list_,
                                          NXPluginController* controller_)
    : NXSettingsPageBase(window), api(api_), list(list_), controller(controller_)
{
    auto* p = params();
    auto toggle = [this](std::unique_ptr<NXSimpleStateButton>& button, bool on, const char* tip)
    {
        button = std::make_unique<NXSimpleStateButton>(this, RIFFER_PICTURE(SettingsCheckBox));
        // Set without notification, so that loading the stored state does not count as a click and
        // write the setting straight back.
        button->setToggleState(on, juce::dontSendNotification);
        addAndMakeVisible(*button);
        button->setTooltip(tip);
    };
    // Without a parameter list the box starts ticked, as do the two below it; with one, the stored
    // flag decides.
    toggle(exportHumButton, p == nullptr || p->riffExportHumanize,
           "Riff Export Humanization\n*Determines if exported midi will include Riff Swing, Velocity Humanization and "
           "Velocity Proportion.");
    toggle(autoScrollButton, p == nullptr || p->riffAutoScroll, "Auto scroll during playback");
    toggle(auxDisplayButton, p == nullptr || p->riffHasAuxDisplay, "Auxiliary grids for FX line and note attributes");

    noteDisplayBox = std::make_unique<NXSimpleComboBox>(this, RIFFER_PICTURE(SaveDialogCombo200));
    addAndMakeVisible(*noteDisplayBox);
    noteDisplayBox->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    noteDisplayBox->setTooltip("Note Display\n*Select information to be shown on top of notes.");
    // Item ids start at 1 because a JUCE combo box keeps id 0 for "nothing selected". The rest of
    // the page works with the item index, which is the position in riffNoteDispTypes: entry 0 has
    // id 1 and index 0.
    for (size_t i = 0; i < riffNoteDispTypes.size(); ++i)
        noteDisplayBox->addItem(riffNoteDispTypes[i], static_cast<int>(i) + 1);
    if (p != nullptr)
        noteDisplayBox->setSelectedItemIndex(p->riffNoteDisplayIndex, juce::dontSendNotification);
    noteDisplayBox->setJustificationType(juce::Justification::centredLeft);

    metronomeSoundBox =
        std::make_unique<FXComboBox>(this, RIFFER_PICTURE(SaveDialogCombo200), list, pid::riffMetronomeSound);
    addAndMakeVisible(*metronomeSoundBox);
    metronomeSoundBox->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    metronomeSoundBox->addItem(QEFRiffer::metronomeSoundNames_[0], 1);
    // The parameter holds the item index as a float, the same value comboBoxChanged sends, so it
    // is cut back to an int here.
    if (list != nullptr)
        metronomeSoundBox->setSelectedItemIndex(static_cast<int>(list->getParameter(pid::riffMetronomeSound)),
                                                juce::dontSendNotification);
    metronomeSoundBox->setJustificationType(juce::Justification::centredLeft);

    // Makes a slider and its read-out on the same parameter and with the same step of 1, then
    // registers the two with the base class, whose pair functions serve the slider callbacks
    // below.
    auto pair =
        [this](std::unique_ptr<NXSliderH>& slider, std::unique_ptr<NXTextSlider>& text, int id, const char* name)
    {
        slider = std::make_unique<NXSliderH>(this, 1.0f, list, id);
        addAndMakeVisible(*slider);
        text = std::make_unique<NXTextSlider>(this, 1.0, RIFFER_PICTURE(SettingsReadout), list, id, name, false);
        addAndMakeVisible(*text);
        addSliderPair(slider.get(), text.get());
    };
    pair(metronomeVelocitySlider, metronomeVelocityText, pid::riffMetronomeVelocity, "Metronome Velocity");
    pair(swingSlider, swingText, pid::riffSwing, "Riff Swing");
    pair(velocityHumSlider, velocityHumText, pid::riffVelocityHumanize, "Riff Vel Hum");
}

// Takes the controls down in the reverse of the order they were built in. addSliderPair was given
// raw pointers, so the registered pairs must not be used once these resets begin.
NXSettingsPanelV1::RifferPage::~RifferPage()
{
    velocityHumText.reset();
    velocityHumSlider.reset();
    swingText.reset();
    swingSlider.reset();
    metronomeVelocityText.reset();
    metronomeVelocitySlider.reset();
    // The look-and-feel is shared and not owned by the box, so the box lets go of it before it is
    // deleted.
    metronomeSoundBox->setLookAndFeel(nullptr);
    metronomeSoundBox.reset();
    noteDisplayBox->setLookAndFeel(nullptr);
    noteDisplayBox.reset();
    auxDisplayButton.reset();
    autoScrollButton.reset();
    exportHumButton.reset();
}

// Gives null both for a null list and for a list of another type, so each caller tests the result
// before using it.
QOMParameterList* NXSettingsPanelV1::RifferPage::params() const
{
    return dynamic_cast<QOMParameterList*>(list);
}

void NXSettingsPanelV1::RifferPage::paint(juce::Graphics& g)
{
    paintGround(g, { { 16.5f, 256.0f } });
    useCaptionFont(g);
    caption(g, NEEDS_TRANS("ExportHum"), 57, 22, 150, 30);
    caption(g, NEEDS_TRANS("AutoScroll"), 57, 52, 100, 30);
    caption(g, NEEDS_TRANS("AuxDisp"), 57, 82, 100, 30);
    caption(g, NEEDS_TRANS("NoteDisp"), 32, 117, 100, 30);
    caption(g, NEEDS_TRANS("Metronome"), 32, 147, 100, 30);
    sliderCaption(g, NEEDS_TRANS("MetronomeVel"), 32, *metronomeVelocitySlider);
    sliderCaption(g, NEEDS_TRANS("Swing"), 32, *swingSlider);
    sliderCaption(g, NEEDS_TRANS("VelHum"), 32, *velocityHumSlider);
    // Velocities are bare numbers; the swing spreads the steps by up to that many ticks, as the
    // tab page's swing does.
    unitBeside(g, *swingText, "ticks");
}

void NXSettingsPanelV1::RifferPage::resized()
{
    // Check boxes are centred on the captions that paint draws at fixed positions: a caption from
    // y 22 with height 30 has its middle at 37, and a 15 pixel box from y 29 has its middle at
    // 36.5. Move both together.
    exportHumButton->setBounds(32, 29, 15, 15);
    autoScrollButton->setBounds(32, 59, 15, 15);
    auxDisplayButton->setBounds(32, 89, 15, 15);
    noteDisplayBox->setBounds(113, 119, 200, 26);
    metronomeSoundBox->setBounds(113, 149, 200, 26);
    const std::pair<NXSliderH*, NXTextSlider*> pairs[] = { { metronomeVelocitySlider.get(),
                                                             metronomeVelocityText.get() },
                                                           { swingSlider.get(), swingText.get() },
                                                           { velocityHumSlider.get(), velocityHumText.get() } };
    // Rows are 30 apart, so the three pairs land at y 179, 209 and 239, in the order of the array
    // above.
    int y = 179;
    for (const auto& [slider, text] : pairs)
    {
        slider->setBounds(162, y, 290, 26);
        text->setBounds(462, y, 30, 26);
        y += 30;
    }
}

// Each switch goes to the settings file first, even without a parameter list, and then to the live
// field if there is one. The button has already changed state when this runs, so its toggle state
// is the new value.
void NXSettingsPanelV1::RifferPage::buttonClicked(juce::Button* button)
{
    auto* p = params();
    const bool on = button->getToggleState();
    if (button == exportHumButton.get())
    {
        writeInfo("riffDoesExportHum", on ? "true" : "false");
        if (p != nullptr)
        {
            p->riffExportHumanize = on;
            // The riffer keeps its own copy of this flag, so it is updated as well when a riffer
            // exists.
            if (p->riffer != nullptr)
                p->riffer->exportHumanize = on;
        }
    }
    else if (button == autoScrollButton.get())
    {
        writeInfo("riffAutoScroll", on ? "true" : "false");
        if (p != nullptr)
            p->riffAutoScroll = on;
    }
    else if (button == auxDisplayButton.get())
    {
        writeInfo("riffHasAuxDisp", on ? "true" : "false");
        if (p != nullptr)
            p->riffHasAuxDisplay = on;
        // This switch changes what the riff editor draws, so a repaint is asked for; the other two
        // switches need none.
        if (controller != nullptr)
            controller->raiseRefreshFlag(KRLocalPluginController::riffRepaintFlag);
    }
}

void NXSettingsPanelV1::RifferPage::comboBoxChanged(juce::ComboBox* box)
{
    if (box == noteDisplayBox.get() && box->getSelectedItemIndex() >= 0)
    {
        // The file gets the item's text while the live field gets its index, so the wording of the
        // entries is part of what is stored. An index of -1, meaning no selection, never gets this
        // far.
        writeInfo("riffNoteDisp", box->getText());
        if (auto* p = params())
            p->riffNoteDisplayIndex = box->getSelectedItemIndex();
        if (controller != nullptr)
            controller->raiseRefreshFlag(KRLocalPluginController::riffRepaintFlag);
    }
    else if (box == metronomeSoundBox.get() && box->getSelectedItemIndex() >= 0)
        api->setParameterFromGUI(pid::riffMetronomeSound, static_cast<float>(box->getSelectedItemIndex()));
}

void NXSettingsPanelV1::RifferPage::sliderValueChanged(juce::Slider* slider)
{
    movePair(*api, slider);
}

void NXSettingsPanelV1::RifferPage::sliderDragStarted(juce::Slider* slider)
{
    // The start and end of a drag are passed on separately from the value changes, so every begin
    // needs its matching end in sliderDragEnded.
    beginPairGesture(*api, slider);
}

void NXSettingsPanelV1::RifferPage::sliderDragEnded(juce::Slider* slider)
{
    endPairGesture(*api, slider);
}

void NXSettingsPanelV1::RifferPage::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The base class gets the first look at the broadcast; only what it does not handle is
    // compared with the sound box. Clearing the flag merely acknowledges the new value, and
    // nothing is sent back to the parameter.
    if (!followRefresh(source) && source == static_cast<juce::ChangeBroadcaster*>(metronomeSoundBox.get()))
        metronomeSoundBox->setNeedsUpdate(false);
}
