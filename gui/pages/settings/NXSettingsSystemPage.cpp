// The System page: the sample folder, tuning, voices, bend, modulation and pedal settings, and the
// live voice and memory read-outs. Every control but the folder is bound to a parameter.
#include "gui/pages/settings/NXSettingsPanelV1.h"

#include "BinaryData.h"
#include "base/LocalAppInfo.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXProperty.h"
#include "base/NXSamplePathRegistry.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXTextSlider.h"
#include "params/QOMParamIds.h"

#define SYSTEM_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

namespace
{
namespace pid = QOMParamId;

/** A translation, or nothing when the key has none (the modulation tooltips). */
juce::String translatedOrEmpty(const char* key)
{
    // juce::translate hands back the key itself when it finds no translation, so text equal to the
    // key counts as missing. A translation spelled exactly like its key would be dropped too.
    const auto text = juce::translate(key);
    return text == key ? juce::String() : text;
}

// The caller owns the label; the page only shows it as a child. A JUCE component leaves its parent
// when it is deleted, so resetting the pointer is enough to remove it.
std::unique_ptr<juce::Label> readoutLabel(juce::Component& page)
{
    auto label = std::make_unique<juce::Label>();
    page.addAndMakeVisible(*label);
    label->setFont(NXLookAndFeelWhite::textENFontInfo().getFont());
    label->setJustificationType(juce::Justification::centredLeft);
    return label;
}
} // namespace

// The list is used only while the controls are being built and is not kept by the page. Later
// changes go out through the api, and the live figures come from the instrument, which may be
// null.
NXSettingsPanelV1::SystemPage::SystemPage(juce::Component* window, NXPluginExtAPI* api_, NXParameterList* list,
                                          NXInstrument* instrument_)
    : NXSettingsPageBase(window), api(api_), instrument(instrument_)
{
    browseButton = std::make_unique<FXClickTextButton>(this, SYSTEM_PICTURE(AlertButton));
    addAndMakeVisible(*browseButton);
    browseButton->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    browseButton->setButtonText(juce::translate("Browse"));
    browseButton->hasTextColour_ = true;
    browseButton->customTextColour_ = juce::Colour(NXLookAndFeelWhite::textColour_);
    browseButton->setTooltip(juce::translate("instPathBrowseC"));

    // Shows whatever the stored key yields, which can be an error word instead of a folder;
    // buttonClicked therefore checks the text before using it as a path.
    pathLabel = readoutLabel(*this);
    pathLabel->setText(
        NXProperty::readKey("inst", juce::String(LocalAppInfo::getInstance().getAppName()), "InstDir").toString(),
        juce::dontSendNotification);

    // Like the other settings pages, joins a slider and a read-out on one parameter, but with a
    // step chosen per pair: the modulation range moves in steps of 0.01, the rest in whole steps.
    // Both halves must get the same step, or they could show different values.
    auto pair = [this, list](std::unique_ptr<NXSliderH>& slider, std::unique_ptr<NXTextSlider>& text, int id,
                             float interval, const char* name)
    {
        slider = std::make_unique<NXSliderH>(this, interval, list, id);
        addAndMakeVisible(*slider);
        text = std::make_unique<NXTextSlider>(this, interval, SYSTEM_PICTURE(SettingsReadout), list, id, name, false);
        addAndMakeVisible(*text);
        addSliderPair(slider.get(), text.get());
    };
    pair(masterTuneSlider, masterTuneText, pid::masterTune, 1.0f, "Master Tune");
    masterTuneSlider->setTooltip({});
    masterTuneText->setTooltip({});
    pair(maxVoicesSlider, maxVoicesText, pid::maxVoices, 1.0f, "Max Voices");
    voicesLabel = readoutLabel(*this);
    memoryLabel = readoutLabel(*this);
    pair(bendRangeSlider, bendRangeText, pid::bendRange, 1.0f, "Bend Range");
    pair(modRangeSlider, modRangeText, pid::modRange, 0.01f, "Mod Range");
    // Uses the empty fallback so that a language without this text shows no tooltip, where plain
    // translate would show the bare key.
    modRangeSlider->setTooltip(translatedOrEmpty(NEEDS_TRANS("ModRangeC")));
    modRangeText->setTooltip(translatedOrEmpty(NEEDS_TRANS("ModRangeC")));
    pair(modRateSlider, modRateText, pid::modRate, 1.0f, "Mod Rate");
    modRateSlider->setTooltip(translatedOrEmpty(NEEDS_TRANS("ModRateC")));
    modRateText->setTooltip(translatedOrEmpty(NEEDS_TRANS("ModRateC")));

    // These switches are bound by id alone; buttonClicked reads the id back from the button, so no
    // per-button code is needed there.
    auto toggle = [this, list](std::unique_ptr<FXStateButton>& button, int id)
    {
        button = std::make_unique<FXStateButton>(this, SYSTEM_PICTURE(SettingsCheckBox), list, id);
        addAndMakeVisible(*button);
    };
    toggle(polyBendButton, pid::polyBender);
    polyBendButton->setTooltip(juce::translate("PolyBendC"));
    toggle(advBendButton, pid::bendMode);
    advBendButton->setTooltip(juce::translate("AdvBendC"));
    toggle(autoModButton, pid::autoMod);
    toggle(pedalNoiseButton, pid::pedalNoise);

    // Called once by hand so that the read-outs and the state of the voice limit are right at
    // once, not half a second later. It uses both labels and the voice limit pair, so they must
    // exist by now.
    timerCallback();
    startTimer(500);
}

NXSettingsPanelV1::SystemPage::~SystemPage()
{
    // Comes first because timerCallback uses the labels and the voice limit pair, which are
    // deleted below.
    stopTimer();
    autoModButton.reset();
    advBendButton.reset();
    polyBendButton.reset();
    pedalNoiseButton.reset();
    modRateText.reset();
    modRateSlider.reset();
    modRangeText.reset();
    modRangeSlider.reset();
    bendRangeText.reset();
    bendRangeSlider.reset();
    memoryLabel.reset();
    voicesLabel.reset();
    maxVoicesText.reset();
    maxVoicesSlider.reset();
    masterTuneText.reset();
    masterTuneSlider.reset();
    pathLabel.reset();
    if (browseButton != nullptr)
        browseButton->setLookAndFeel(nullptr);
    browseButton.reset();
}

// Two decimals with the unit attached: 12.5 gives "12.50MB". It does no conversion, so the figure
// must already be in megabytes.
juce::String NXSettingsPanelV1::SystemPage::memoryText(float megabytes)
{
    return juce::String(megabytes, 2) + "MB";
}

void NXSettingsPanelV1::SystemPage::paint(juce::Graphics& g)
{
    paintGround(g, { { 16.5f, 131.0f }, { 166.5f, 191.0f } });
    useCaptionFont(g);
    caption(g, NEEDS_TRANS("Path"), 32, 22, 100, 30);
    sliderCaption(g, NEEDS_TRANS("MasterTune"), 32, *masterTuneSlider);
    sliderCaption(g, NEEDS_TRANS("MaxVoices"), 32, *maxVoicesSlider);
    // These two captions are right-aligned to end just before their figures: 42 + 50 is 92 with
    // the voices label at 93, and 133 + 50 is 183 with the memory label at 184.
    caption(g, NEEDS_TRANS("Voices"), 42, 112, 50, 30, juce::Justification::centredRight);
    caption(g, NEEDS_TRANS("Memory"), 133, 112, 50, 30, juce::Justification::centredRight);
    sliderCaption(g, NEEDS_TRANS("BendRange"), 32, *bendRangeSlider);
    caption(g, NEEDS_TRANS("PolyBend"), 56, 202, 100, 30);
    sliderCaption(g, NEEDS_TRANS("ModRange"), 32, *modRangeSlider);
    sliderCaption(g, NEEDS_TRANS("ModRate"), 32, *modRateSlider);
    caption(g, NEEDS_TRANS("AutoMod"), 56, 292, 100, 30);
    caption(g, NEEDS_TRANS("PedalNoise"), 56, 322, 100, 30);
    // The units of the read-outs, beside them (the voice limit counts voices, the modulation rate
    // is a step of the host's beat).
    unitBeside(g, *masterTuneText, "Hz");
    unitBeside(g, *bendRangeText, "st");
    unitBeside(g, *modRangeText, "st");
}

void NXSettingsPanelV1::SystemPage::resized()
{
    browseButton->setBounds(390, 27, 90, 20);
    pathLabel->setBounds(69, 24, 300, 26);
    const std::pair<NXSliderH*, NXTextSlider*> pairs[] = { { masterTuneSlider.get(), masterTuneText.get() },
                                                           { maxVoicesSlider.get(), maxVoicesText.get() },
                                                           { bendRangeSlider.get(), bendRangeText.get() },
                                                           { modRangeSlider.get(), modRangeText.get() },
                                                           { modRateSlider.get(), modRateText.get() } };
    // One y per entry of pairs, in the same order, so the two arrays must grow together. The rows
    // are uneven because other controls sit between them: the voice and memory figures at 119,
    // between 84 and 174, and the poly bend box at 209, between 174 and 234.
    const int rows[] = { 54, 84, 174, 234, 264 };
    for (size_t i = 0; i < std::size(pairs); ++i)
    {
        pairs[i].first->setBounds(111, rows[i], 290, 26);
        pairs[i].second->setBounds(410, rows[i], 30, 26);
    }
    voicesLabel->setBounds(93, 119, 25, 16);
    memoryLabel->setBounds(184, 119, 80, 16);
    polyBendButton->setBounds(32, 209, 15, 15);
    autoModButton->setBounds(32, 299, 15, 15);
    pedalNoiseButton->setBounds(32, 329, 15, 15);
    // The advanced bend switch stays bound (automation and presets reach it) but is never shown.
}

// Browse opens a folder chooser and changes no parameter. Every other button is expected to be a
// bound switch and is handled by the single cast at the end.
void NXSettingsPanelV1::SystemPage::buttonClicked(juce::Button* button)
{
    if (button == browseButton.get())
    {
        NXPrompter::FileRequest request;
        request.title = "Select New Path";
        const auto shown = pathLabel->getText();
        // A lookup failure ("FileNotFound", "KeyNotFound") is no path: start where the system likes.
        if (juce::File::isAbsolutePath(shown))
            request.start = juce::File(shown);
        request.folders = true;
        // The callback captures this, so it must not run once the page is gone; the page is handed
        // to whileAlive for that purpose.
        NXPrompter::get().chooseFile(
            request, NXPrompter::whileAlive(this,
                                            [this](juce::File folder)
                                            {
                                                // An empty File means that no folder was chosen, so
                                                // the current folder and the label stay as they are.
                                                if (folder == juce::File())
                                                    return;
                                                // The processor first; an installer's record of the folder follows
                                                // where the platform keeps one.
                                                const auto path = folder.getFullPathName();
                                                // The label changes only when the folder change
                                                // reports success, so after a refusal it still shows
                                                // the previous path.
                                                if (NXSamplePathRegistry::changeLibraryFolder(
                                                        *api, NXRegistryStore::forThisPlatform(), path))
                                                    pathLabel->setText(path, juce::dontSendNotification);
                                            }));
        return;
    }
    // Taking the id from the button lets one branch serve all the switches, with 1 for on and -1
    // for off. A button of another type is ignored.
    if (auto* toggle = dynamic_cast<FXStateButton*>(button))
        api->setParameterFromGUI(toggle->getParamId(), toggle->getToggleState() ? 1.0f : -1.0f);
}

void NXSettingsPanelV1::SystemPage::sliderValueChanged(juce::Slider* slider)
{
    // The base class finds the partner of the moved slider among the pairs registered in the
    // constructor, so a slider left out of addSliderPair would not be covered here.
    movePair(*api, slider);
}

void NXSettingsPanelV1::SystemPage::sliderDragStarted(juce::Slider* slider)
{
    // Opens the gesture that sliderDragEnded closes; the value changes of the drag fall between
    // the two.
    beginPairGesture(*api, slider);
}

void NXSettingsPanelV1::SystemPage::sliderDragEnded(juce::Slider* slider)
{
    endPairGesture(*api, slider);
}

void NXSettingsPanelV1::SystemPage::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Slider and other shared updates are the base class's business; the code below runs only when
    // it declines the broadcast.
    if (followRefresh(source))
        return;
    // Only clears the update flag and sends nothing. The advanced bend switch belongs in this list
    // although it has no place on the page, since its parameter can still change. A new switch has
    // to be added here as well.
    for (auto* button : { polyBendButton.get(), advBendButton.get(), autoModButton.get(), pedalNoiseButton.get() })
        if (source == static_cast<juce::ChangeBroadcaster*>(button))
            return button->setNeedsUpdate(false);
}

void NXSettingsPanelV1::SystemPage::timerCallback()
{
    // Without an instrument the figures stay blank and the voice limit stays as it was built.
    if (instrument == nullptr)
        return;
    // Adds the instrument's streaming memory to the sample pool's. Relaxed loads are enough, as
    // the figures are only displayed and no other data is read on the strength of them.
    const float memory = instrument->streamMemory.load(std::memory_order_relaxed) + NXSamplePool::getMemoryUsage();
    memoryLabel->setText(memoryText(memory), juce::dontSendNotification);
    const int voices = instrument->activeVoiceCount.load(std::memory_order_relaxed);
    voicesLabel->setText(juce::String(voices), juce::dontSendNotification);
    // The voice limit changes only while the instrument is silent.
    if (voices > 0 && maxVoicesSlider->isEnabled())
    {
        // Runs only on the change from silent to sounding: if the count goes 0, 3, 5, the limit is
        // locked at 3 and nothing is repeated at 5. The slider's own enabled state serves as the
        // memory between ticks.
        maxVoicesSlider->setEnabled(false);
        // The read-out has a plain flag in place of an enabled state, and setting it draws
        // nothing, hence the explicit repaint.
        maxVoicesText->isActive = false;
        maxVoicesText->repaint();
    }
    else if (voices == 0 && !maxVoicesSlider->isEnabled())
    {
        // The reverse step, taken at the first tick that finds no voice sounding, so the limit can
        // stay locked for up to about half a second after the last note.
        maxVoicesSlider->setEnabled(true);
        maxVoicesText->isActive = true;
        maxVoicesText->repaint();
    }
}
