/*
 * Builds the instrument page, lays it out at fixed pixel positions and carries values between its
 * controls and the plugin. User changes arrive through the JUCE listener callbacks or as change
 * broadcasts, which are routed into the same handlers, and leave through setParameterFromGUI. The
 * articulation buttons have no parameter: a click queues MIDI notes, and checkKeyboardState later
 * lights the buttons from the articulation held in the parameter list. Each knob and its value
 * field share one parameter id and are kept equal without notifying each other.
 */
#include "gui/pages/main/QOMMainPanel.h"
#include "base/KRLocalPluginController.h"
#include "base/NXCtrlMsg.h"
#include "base/NXMidiKeyboardState.h"
#include "base/NXPluginExtAPI.h"
#include "engine/NXInstrument.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/SliderPairs.h"
#include "gui/pages/main/QOMFretBoard.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXBender.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>

namespace
{
// Expands to two arguments, the data pointer and its byte count, so one use fills both the data
// and size parameters of the helpers below.
#define MAIN_PAGE_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

// JUCE's ImageCache keeps decoded pictures for a while, so asking for the same data again can
// share the pixels instead of decoding them anew.
juce::Image mainPagePicture(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

constexpr int articulationVelocity = 30;
} // namespace

// The order matters towards the end: the controls must exist before checkKeyboardState and setSize
// run, because both reach through the control pointers without testing them for null.
QOMMainPanel::QOMMainPanel(NXPluginExtAPI* api, QOMParameterList* list, QOMFretBoardOwner* editor,
                           NXInstrument* instrument)
    : pluginApi(api), paramList(list), editorRef(editor), instrumentRef(instrument)
{
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    backgroundImage = mainPagePicture(MAIN_PAGE_PICTURE(MainPageBackground));
    overlayImage = mainPagePicture(MAIN_PAGE_PICTURE(MainPageOverlay));
    meterScaleImage = mainPagePicture(MAIN_PAGE_PICTURE(MainMeterScale));

    const auto articulation =
        [this](std::unique_ptr<NXStateButton>& button, const char* data, int size, const juce::String& tip)
    {
        // Articulation buttons get no parameter list and the id -1, so buttonClicked recognises
        // them by pointer and sends notes rather than writing a parameter.
        button = std::make_unique<NXStateButton>(this, data, size, nullptr, -1, nullptr, juce::String());
        addAndMakeVisible(*button);
        button->setTooltip(tip);
        button->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    };
    articulation(sustainButton, MAIN_PAGE_PICTURE(MainArtSustain), juce::translate("SusC"));
    articulation(palmMuteButton, MAIN_PAGE_PICTURE(MainArtPalmMute), juce::translate("PMC"));
    articulation(harmonicButton, MAIN_PAGE_PICTURE(MainArtHarmonic), juce::translate("NHC"));
    articulation(slideInOutButton, MAIN_PAGE_PICTURE(MainArtSlideInOut), juce::translate("SIOC"));
    articulation(legatoSlideButton, MAIN_PAGE_PICTURE(MainArtLegatoSlide), juce::translate("LSC"));
    articulation(hammerPullButton, MAIN_PAGE_PICTURE(MainArtHammerPull), juce::translate("HPC"));
    articulation(slideGuitarButton, MAIN_PAGE_PICTURE(MainArtSlideGuitar), juce::translate("SGC"));

    const auto widgetFont = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f);
    // A tip given as a key replaces the parameter's help text that the widget starts with.
    const auto knob =
        [&](std::unique_ptr<NXKnob>& k, double step, const char* data, int size, int id, const juce::String& tip)
    {
        k = std::make_unique<NXKnob>(this, step, data, size, paramList, id);
        addAndMakeVisible(*k);
        if (tip.isNotEmpty())
            k->setTooltip(tip);
    };
    // A field is given the same parameter id as its knob. The pairing itself is not stored here
    // but listed in partnerOf, so a new knob and field pair must be added there too or the two
    // will drift apart on screen.
    const auto field = [&](std::unique_ptr<NXTextSlider>& f, double step, const char* data, int size, int id,
                           const juce::String& name, const juce::String& tip, bool widgetLook)
    {
        f = std::make_unique<NXTextSlider>(this, step, data, size, paramList, id, name, false);
        addAndMakeVisible(*f);
        if (widgetLook)
        {
            f->useCustomFont = true;
            f->customFont = widgetFont;
        }
        if (tip.isNotEmpty())
            f->setTooltip(tip);
    };
    const auto stateSwitch =
        [&](std::unique_ptr<NXStateButton>& s, const char* data, int size, int id, const juce::String& tip)
    {
        s = std::make_unique<NXStateButton>(this, data, size, paramList, id, nullptr, juce::String());
        addAndMakeVisible(*s);
        s->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        if (tip.isNotEmpty())
            s->setTooltip(tip);
    };
    // Unlike the state switches, which write 0 or 1, these controls write their current index_ as
    // the parameter value, so they can stand for more than two choices.
    const auto indexSwitch =
        [&](std::unique_ptr<NXIndexButton>& s, const char* data, int size, int id, const juce::String& tip)
    {
        s = std::make_unique<NXIndexButton>(this, data, size, paramList, id, nullptr, true);
        addAndMakeVisible(*s);
        s->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        s->setTooltip(tip);
    };

    knob(mic1Knob, 0.01, MAIN_PAGE_PICTURE(MainKnobThin), QOMParamId::mic1Vol, juce::translate("DIC"));
    field(mic1Value, 0.01, MAIN_PAGE_PICTURE(TextSliderHover35x20), QOMParamId::mic1Vol, "Mic 1",
          juce::translate("DIC"), true);
    knob(mic2Knob, 0.01, MAIN_PAGE_PICTURE(MainKnobThin), QOMParamId::mic2Vol, juce::translate("StereoDIC"));
    field(mic2Value, 0.01, MAIN_PAGE_PICTURE(TextSliderHover35x20), QOMParamId::mic2Vol, "Mic 2",
          juce::translate("StereoDIC"), true);
    knob(masterKnob, 0.01, MAIN_PAGE_PICTURE(MainKnobThin), QOMParamId::masterVol, juce::translate("Master"));
    field(masterValue, 0.01, MAIN_PAGE_PICTURE(TextSliderHover35x20), QOMParamId::masterVol, "Master",
          juce::translate("Master"), true);
    knob(panKnob, 1.0, MAIN_PAGE_PICTURE(MainKnob54), QOMParamId::pan, juce::translate("PAN"));
    field(panValue, 1.0, MAIN_PAGE_PICTURE(TextSliderHover60x20), QOMParamId::pan, "Pan", juce::translate("PAN"), true);
    knob(widthKnob, 1.0, MAIN_PAGE_PICTURE(MainKnob54), QOMParamId::doublingWidth, {});
    // The knob reports its value only when the mouse is released, so a drag does not stream
    // intermediate widths. sliderValueChanged writes the width parameter without consulting
    // ParameterGesture::passesOn.
    widthKnob->setChangeNotificationOnlyOnRelease(true);
    field(widthValue, 1.0, MAIN_PAGE_PICTURE(TextSliderHover60x20), QOMParamId::doublingWidth, "Double Width", {},
          true);
    stateSwitch(doublingSwitch, MAIN_PAGE_PICTURE(MainSwitch26), QOMParamId::doublingToggle, {});
    for (size_t k = 0; k < 3; ++k)
    {
        // The three gain parameters must keep consecutive ids starting at releaseGain: k = 2
        // addresses releaseGain + 2, the knob that paint captions "Fret".
        const int id = QOMParamId::releaseGain + static_cast<int>(k);
        const auto tip = juce::translate(gainSliderTooltip[k]);
        knob(gainKnobs[k], 0.01, MAIN_PAGE_PICTURE(MainKnobThin), id, tip);
        const auto name = "Gain" + juce::String(static_cast<int>(k));
        field(gainValues[k], 0.01, MAIN_PAGE_PICTURE(TextSliderHover35x20), id, name, tip, true);
    }
    stateSwitch(fretSoundSwitch, MAIN_PAGE_PICTURE(MainSwitch26), QOMParamId::fretSound, {});
    knob(capoKnob, 1.0, MAIN_PAGE_PICTURE(MainKnob54), QOMParamId::capo, juce::translate("Capo"));
    // The capo field is the one value field built without the widget font, and its empty tip
    // leaves the help text it starts with.
    field(capoValue, 1.0, MAIN_PAGE_PICTURE(TextSliderHover60x20), QOMParamId::capo, "Capo", {}, false);
    bender = std::make_unique<NXBender>(this, 0.01, MAIN_PAGE_PICTURE(MainWheel), paramList, QOMParamId::pitchBend);
    addAndMakeVisible(*bender);
    bender->setTooltip(juce::translate("PitchBend"));
    knob(vibratoWheel, 0.01, MAIN_PAGE_PICTURE(MainWheel), QOMParamId::vibrato, juce::translate("ManualVibratoWheel"));

    // Each page translates the solo tips for itself: the shared table keeps its keys, so a text
    // that happens to be a key elsewhere in the table is never translated twice.
    for (size_t i = 0; i < soloTipTexts.size(); ++i)
        soloTipTexts[i] = soloTips_[i].isEmpty() ? juce::String() : juce::translate(soloTips_[i]);
    // Runs after the loop above because, outside strum mode, the keyboard is handed the address of
    // the translated texts.
    buildKeyboard();

    peakMeter = std::make_unique<NXPeakMeterV1>(instrumentRef, mainPagePicture(MAIN_PAGE_PICTURE(PeakMeterBar)));
    addAndMakeVisible(*peakMeter);

    stateSwitch(openStringFirstSwitch, MAIN_PAGE_PICTURE(MainSwitch52), QOMParamId::openStringFirst,
                juce::translate("OpenStringFirstC"));
    stateSwitch(holdPedalSwitch, MAIN_PAGE_PICTURE(MainHoldPedal), QOMParamId::holdPedal,
                juce::translate("HoldPedalC"));
    indexSwitch(playModeSwitch, MAIN_PAGE_PICTURE(MainSelector52), QOMParamId::playMode,
                juce::translate("PlayingModeSwitchC"));
    indexSwitch(autoLegatoSwitch, MAIN_PAGE_PICTURE(MainSelector52), QOMParamId::autoLegato,
                juce::translate("AutoLegatoModeSwitchC"));
    stateSwitch(strokeNoiseSwitch, MAIN_PAGE_PICTURE(MainSwitch52), QOMParamId::strokeNoise,
                juce::translate("StrokeNoiseC"));
    indexSwitch(accentModeSwitch, MAIN_PAGE_PICTURE(MainSwitch26), QOMParamId::accentMode,
                juce::translate("AccentuateC"));

    soundModeBox = std::make_unique<NXComboBoxV1>(this, paramList, QOMParamId::soundMode);
    addAndMakeVisible(*soundModeBox);
    // JUCE reserves item id 0 for "nothing selected", so ids are the parameter value plus one:
    // value 0 becomes id 1. comboBoxChanged takes the one off again.
    for (int item = 0; item < paramList->soundModeNames.size(); ++item)
        soundModeBox->addItem(paramList->soundModeNames[item], item + 1);
    soundModeBox->itemImages = { mainPagePicture(MAIN_PAGE_PICTURE(MainSoundStereo)),
                                 mainPagePicture(MAIN_PAGE_PICTURE(MainSoundDI)) };
    // Showing the stored value must not count as a user choice, so no notification is sent and the
    // parameter is not written back.
    soundModeBox->setSelectedId(static_cast<int>(paramList->getParameter(QOMParamId::soundMode)) + 1,
                                juce::dontSendNotification);
    soundModeBox->setTooltip(juce::translate("MicModeC_Electric"));
    soundModeBox->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    indexSwitch(capoLogicSwitch, MAIN_PAGE_PICTURE(MainSwitch26), QOMParamId::capoLogic,
                juce::translate("CapoLogicModeC"));

    // Needs the keyboard and all seven articulation buttons, and gives them their first state
    // before the page is shown.
    checkKeyboardState();
    // Changing the size calls resized() at once, and that dereferences every control, so this has
    // to stay last.
    setSize(1250, 290);
}

QOMMainPanel::~QOMMainPanel()
{
    // Only detaches the children; the unique_ptr members still own them and delete them
    // afterwards.
    removeAllChildren();
    // The keyboard's viewport uses the page's skin until it is gone.
    keyboard.reset();
    // A JUCE component must not be destroyed while it still has a look and feel set, so the one
    // given in the constructor is withdrawn here.
    setLookAndFeel(nullptr);
}

// Strum mode is a float parameter read as on above 0.5; it selects which table of key tooltips the
// keyboard starts with. The capo display and skin index are passed by address rather than by
// value, so they belong to paramList and not to the keyboard.
void QOMMainPanel::buildKeyboard()
{
    const bool strumMode = paramList->getParameter(QOMParamId::strumToggle) > 0.5f;
    auto* keys = new NXMidiKeyboard(pluginApi->getKeyboardState(), strumMode ? strumTips_ : soloTipTexts.data(),
                                    &paramList->capoLogicDisplay, &paramList->keyboardSkinIndex, &midiKeyRange_);
    keyboard = std::make_unique<NXMidiKeyboardComponent>(keys);
    addAndMakeVisible(*keyboard);
}

// The single table that ties buttons to notes: buttonClicked looks up the note to send, and
// checkKeyboardState walks it to clear the buttons. It follows note order, not the order on
// screen, so harmonic (25) comes before palm mute (26).
std::array<std::pair<NXStateButton*, int>, 7> QOMMainPanel::articulationButtons() const
{
    return { { { sustainButton.get(), 24 },
               { harmonicButton.get(), 25 },
               { palmMuteButton.get(), 26 },
               { slideInOutButton.get(), 27 },
               { legatoSlideButton.get(), 28 },
               { hammerPullButton.get(), 29 },
               { slideGuitarButton.get(), 30 } } };
}

// The bender and the vibrato wheel have no value field and are absent from the pairs, so they have
// no partner to keep in step.
juce::Slider* QOMMainPanel::partnerOf(juce::Slider* slider) const
{
    const std::pair<juce::Slider*, juce::Slider*> pairs[] = {
        { mic1Knob.get(), mic1Value.get() },         { mic2Knob.get(), mic2Value.get() },
        { masterKnob.get(), masterValue.get() },     { panKnob.get(), panValue.get() },
        { widthKnob.get(), widthValue.get() },       { gainKnobs[0].get(), gainValues[0].get() },
        { gainKnobs[1].get(), gainValues[1].get() }, { gainKnobs[2].get(), gainValues[2].get() },
        { capoKnob.get(), capoValue.get() },
    };
    return SliderPairs::partnerIn(pairs, slider);
}

void QOMMainPanel::paint(juce::Graphics& g)
{
    // The background is scaled to the full page whatever the picture's own size, while the overlay
    // and meter scales below are drawn unscaled.
    g.drawImage(backgroundImage, 0, 0, 1250, 290, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    g.drawImageAt(overlayImage, 370, 26);
    g.drawImageAt(meterScaleImage, 1170, 35);
    // The second copy of the scale is placed so that its right edge falls on 1200, the right edge
    // of the peak meter (1170 + 30). The first copy starts at the meter's left edge, so both must
    // move if the meter's bounds change.
    g.drawImageAt(meterScaleImage, 1200 - meterScaleImage.getWidth(), 35);
    using NXCaptions::Place;
    NXCaptions::paint(g, { { mic1Knob.get(), "Mic 1" },
                           { mic2Knob.get(), "Mic 2" },
                           { masterKnob.get(), "Master" },
                           { panKnob.get(), "Pan" },
                           { widthKnob.get(), "Width" },
                           { capoKnob.get(), "Capo" },
                           { gainKnobs[0].get(), "Release" },
                           { gainKnobs[1].get(), "FX" },
                           { gainKnobs[2].get(), "Fret" },
                           { bender.get(), "Bend" },
                           { vibratoWheel.get(), "Vib" },
                           { playModeSwitch.get(), "Mode" },
                           { openStringFirstSwitch.get(), "Open 1st" },
                           { autoLegatoSwitch.get(), "Legato", Place::below },
                           { strokeNoiseSwitch.get(), "Noise", Place::below },
                           { holdPedalSwitch.get(), "Pedal" } });
}

// All positions are absolute within the 1250 by 290 page set in the constructor; nothing scales
// with the component's size.
void QOMMainPanel::resized()
{
    sustainButton->setBounds(50, 85, 36, 36);
    palmMuteButton->setBounds(90, 85, 36, 36);
    legatoSlideButton->setBounds(130, 85, 36, 36);
    hammerPullButton->setBounds(170, 85, 36, 36);
    harmonicButton->setBounds(71, 46, 36, 36);
    slideInOutButton->setBounds(111, 46, 36, 36);
    slideGuitarButton->setBounds(191, 46, 36, 36);
    accentModeSwitch->setBounds(258, 70, 26, 26);
    soundModeBox->setBounds(324, 70, 26, 26);
    mic1Knob->setBounds(384, 46, 13, 74);
    mic2Knob->setBounds(424, 46, 13, 74);
    masterKnob->setBounds(464, 46, 13, 74);
    mic1Value->setBounds(373, 127, 35, 20);
    mic2Value->setBounds(413, 127, 35, 20);
    masterValue->setBounds(453, 127, 35, 20);
    panKnob->setBounds(507, 59, 54, 58);
    widthKnob->setBounds(583, 59, 54, 58);
    capoKnob->setBounds(695, 59, 54, 58);
    panValue->setBounds(505, 127, 60, 20);
    widthValue->setBounds(581, 127, 60, 20);
    capoValue->setBounds(693, 127, 60, 20);
    doublingSwitch->setBounds(643, 70, 26, 26);
    capoLogicSwitch->setBounds(755, 70, 26, 26);
    fretSoundSwitch->setBounds(942, 70, 26, 26);
    for (int k = 0; k < 3; ++k)
    {
        // Columns are 40 pixels apart and knob and field share a centre line: for k = 0 the knob
        // spans 825 to 838 and the field 814 to 849, both centred on 831.5.
        gainKnobs[static_cast<size_t>(k)]->setBounds(825 + 40 * k, 46, 13, 74);
        gainValues[static_cast<size_t>(k)]->setBounds(814 + 40 * k, 127, 35, 20);
    }
    bender->setBounds(55, 188, 11, 66);
    vibratoWheel->setBounds(96, 188, 11, 66);
    keyboard->setBounds(180, 153, 980, 133);
    // The skin index is read again on each layout, so a call to resized() also brings the keyboard
    // to the current skin.
    keyboard->setSkin(paramList->keyboardSkinIndex);
    peakMeter->setBounds(1170, 35, 30, 97);
    playModeSwitch->setBounds(1018, 50, 52, 34);
    openStringFirstSwitch->setBounds(1068, 50, 52, 34);
    autoLegatoSwitch->setBounds(1018, 82, 52, 34);
    strokeNoiseSwitch->setBounds(1068, 82, 52, 34);
    holdPedalSwitch->setBounds(1204, 189, 22, 65);
}

// Finds the button by pointer in three groups, on/off switches, index switches and articulation
// buttons, and returns at the first match. changeListenerCallback calls it as well, so it must
// rely only on the button's current state and not on a mouse click having happened.
void QOMMainPanel::buttonClicked(juce::Button* button)
{
    const auto write = [this](NXAutomationControl& control, float value)
    { pluginApi->setParameterFromGUI(control.getParamId(), value); };

    // JUCE flips a toggling button before it calls its listeners, so the toggle state read here is
    // already the new one.
    for (auto* onOff : { doublingSwitch.get(), fretSoundSwitch.get(), openStringFirstSwitch.get(),
                         holdPedalSwitch.get(), strokeNoiseSwitch.get() })
        if (button == onOff)
            return write(*onOff, onOff->getToggleState() ? 1.0f : 0.0f);

    for (auto* index : { playModeSwitch.get(), autoLegatoSwitch.get(), accentModeSwitch.get(), capoLogicSwitch.get() })
        if (button == index)
        {
            write(*index, static_cast<float>(index->index_));
            // Repainting a parent in JUCE also redraws the children inside it, so this covers the
            // keyboard as well as the page.
            if (index == capoLogicSwitch.get())
                repaint();
            return;
        }

    for (const auto& [articulationButton, note] : articulationButtons())
        if (button == articulationButton)
        {
            // The key switch reaches the guitar logic at the end of the next block; the buttons
            // follow its articulation once checkKeyboardState runs.
            if (paramList->controller == nullptr)
                return;
            // One click queues a complete key tap, a note-on (0x90) followed by a note-off (0x80),
            // so no key stays held. The sustain button, for example, sends note 24 twice, both
            // times with velocity 30. The order of the two statuses must be kept.
            for (const uint8_t status : { uint8_t(0x90), uint8_t(0x80) })
            {
                NXMidiEvent event;
                event.size = 3;
                event.status = status;
                event.channel = 0;
                event.data1 = static_cast<uint8_t>(note);
                event.data2 = articulationVelocity;
                event.position = -1;
                paramList->controller->queueMidi(event);
            }
            return;
        }
}

// Writes the parameter if this change should be passed on, then updates the partner control, then
// the fretboard. The last two steps run even when the parameter is not written, so the screen
// stays consistent in either case.
void QOMMainPanel::sliderValueChanged(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    if (control == nullptr)
        return;
    const int id = control->getParamId();
    // The width pair, and the bender while it springs back to its centre, write unconditionally;
    // the short-circuit means passesOn is not even asked for them. Every other change is written
    // only if passesOn agrees.
    const bool isWidth = slider == widthKnob.get() || slider == widthValue.get();
    if (isWidth || (slider == bender.get() && bender->returningToCentre) ||
        ParameterGesture::passesOn(*pluginApi, *control))
        pluginApi->setParameterFromGUI(id, static_cast<float>(slider->getValue()));

    // Without dontSendNotification the partner would call this method in turn and the same change
    // would be handled twice.
    if (auto* partner = partnerOf(slider))
        partner->setValue(slider->getValue(), juce::dontSendNotification);

    // Reads the knob even when the field was moved, which works only because the partner step
    // above has already copied the field's value into the knob. The fretboard may not exist yet
    // while the editor is being built, hence the null checks.
    if (slider == capoKnob.get() || slider == capoValue.get())
        if (auto* fretBoard = editorRef != nullptr ? editorRef->getFretBoard() : nullptr)
        {
            fretBoard->setCapoFret(static_cast<int>(capoKnob->getValue()));
            fretBoard->repaint();
        }
}

// Opens the gesture around a drag that sliderDragEnded closes. Both find the parameter through the
// control's NXAutomationControl side, so begin and end refer to the same one.
void QOMMainPanel::sliderDragStarted(juce::Slider* slider)
{
    ParameterGesture::begin(*pluginApi, dynamic_cast<NXAutomationControl*>(slider));
}

void QOMMainPanel::sliderDragEnded(juce::Slider* slider)
{
    ParameterGesture::end(*pluginApi, dynamic_cast<NXAutomationControl*>(slider));
}

void QOMMainPanel::comboBoxChanged(juce::ComboBox* box)
{
    if (box == soundModeBox.get())
        pluginApi->setParameterFromGUI(QOMParamId::soundMode, static_cast<float>(box->getSelectedId() - 1));
}

// Lets a control's change broadcast take the same path as a user action: the source is matched to
// a child, and the handler for its kind is called directly.
void QOMMainPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // The box is dealt with before the loop, which handles only buttons and sliders and would
    // otherwise drop its broadcast.
    if (source == static_cast<juce::ChangeBroadcaster*>(soundModeBox.get()))
        return comboBoxChanged(soundModeBox.get());

    for (juce::Component* child : getChildren())
    {
        // A control has several base classes, and its ChangeBroadcaster part may lie at a
        // different address from its Component part. Casting through NXAutomationControl gives the
        // address that can be compared with source; children that are not automation controls are
        // skipped.
        auto* control = dynamic_cast<NXAutomationControl*>(child);
        if (control == nullptr || static_cast<juce::ChangeBroadcaster*>(control) != source)
            continue;
        if (auto* button = dynamic_cast<juce::Button*>(child))
            buttonClicked(button);
        else if (auto* slider = dynamic_cast<juce::Slider*>(child))
        {
            // The update flag is cleared only after the value has been handled, and only for
            // sliders; the button branch leaves it alone.
            sliderValueChanged(slider);
            control->setNeedsUpdate(false);
        }
        return;
    }
}

// Picks the keyboard's keyMode_: 0 by default, 1 for the harmonic articulation, 2 in capo-key mode
// and 3 in strum mode. Strum mode wins over both others.
void QOMMainPanel::checkKeyboardState()
{
    auto& keys = *keyboard->keyboard_;
    const bool strumMode = paramList->getParameter(QOMParamId::strumToggle) > 0.5f;
    // Returns before the buttons are touched, so while capo-key mode is active they keep showing
    // the articulation they had before.
    if (paramList->capoKeyMode && !strumMode)
    {
        keys.keyMode_ = 2;
        keys.repaint();
        return;
    }
    // All buttons are cleared first so that only those for the current articulation end up lit.
    // Notifications are suppressed here and below; otherwise lighting a button could reach
    // buttonClicked and queue a key switch of its own.
    for (const auto& [button, note] : articulationButtons())
        button->setToggleState(false, juce::dontSendNotification);
    keys.keyMode_ = 0;
    // Code 95 lights two buttons, sustain and palm mute, so the buttons are not a one-of-many
    // group. A code outside 92 to 99 leaves them all dark.
    switch (paramList->articulation)
    {
    case 92:
        sustainButton->setToggleState(true, juce::dontSendNotification);
        break;
    case 93:
        harmonicButton->setToggleState(true, juce::dontSendNotification);
        keys.keyMode_ = 1;
        break;
    case 94:
        palmMuteButton->setToggleState(true, juce::dontSendNotification);
        break;
    case 95:
        sustainButton->setToggleState(true, juce::dontSendNotification);
        palmMuteButton->setToggleState(true, juce::dontSendNotification);
        break;
    case 96:
        slideInOutButton->setToggleState(true, juce::dontSendNotification);
        break;
    case 97:
        legatoSlideButton->setToggleState(true, juce::dontSendNotification);
        break;
    case 98:
        hammerPullButton->setToggleState(true, juce::dontSendNotification);
        break;
    case 99:
        slideGuitarButton->setToggleState(true, juce::dontSendNotification);
        break;
    default:
        break;
    }
    // Comes after the switch on purpose: with articulation 93 in strum mode the harmonic button is
    // lit, but the mode 1 set there is replaced by 3.
    if (strumMode)
        keys.keyMode_ = 3;
    // keyMode_ is a plain assignment, so the keyboard has to be told to redraw with the new
    // colours.
    keys.repaint();
}

#undef MAIN_PAGE_PICTURE
