/*
 * Runs the strum page: it builds the knobs, switches, chord slots, chord map and pattern grid and
 * keeps them in step with the parameters in both directions. User input reaches the listener
 * callbacks, which take the parameter list's editing lock, pass the value on through the plugin
 * API and refresh whatever depends on it. Changes from elsewhere arrive as change messages, traced
 * back to a child control, or as refresh flags collected by a timer. The shown pattern is edited
 * in a private copy that is published to its slot, so patternChanged() must reload the copy
 * whenever the slot or its contents change. Starting the sequencer or stepping to another pattern
 * is only queued as a command.
 */
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "base/KRLocalPluginController.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginExtAPI.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/SliderPairs.h"
#include "gui/pages/main/QOMMainPanel.h"
#include "gui/pages/strum/KRStrumFileWindows.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXChordMap.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXStrumSEQMap.h"
#include "gui/toolkit/NXTextSlider.h"
#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>
#include <cmath>
#include <initializer_list>

// clang-format off
const juce::StringArray KRStrumPanelV1::seqIconTips_ {
    "Up", "Down Treble", "Down Bass", "Mute 2", "Mute 1", "Up", "Down Treble", "Down Bass",
    "Str 1", "Str 2", "Str 3", "Str 4", "Str 5", "Str 6" };
// Looked up by pattern slot, so the order must stay that of patternButtons.
const juce::StringArray KRStrumPanelV1::patternTips_ {
    "Switch to SEQ 1(Strum Mode Note C3)", "Switch to SEQ 2(Strum Mode Note C#3)",
    "Switch to SEQ 3(Strum Mode Note D#3)", "Switch to SEQ 4(Strum Mode Note F#3)",
    "Switch to SEQ 5(Strum Mode Note G#3)", "Switch to SEQ 6(Strum Mode Note A#3)",
    "Switch to SEQ 7(Strum Mode Note C#4)", "Switch to SEQ 8(Strum Mode Note D#4)" };
// The index is the value of the chord page parameter: showChordPage() shows the slots whose number
// divided by 12 equals it.
const juce::StringArray KRStrumPanelV1::chordPageNames_ { "1 - 12", "13 - 24" };
// clang-format on

namespace
{
namespace id = QOMParamId;
// Expands to two arguments, the data and its size, so calls that use it look one argument short.
// It is undefined again at the end.
#define STRUM_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

// Serves both as a count and as an index: rows 0 to slots - 1 are the bank's chords, and row slots
// is the detected chord, in the pop-up arrays as well as in paramList->chords.
constexpr int slots = id::detectedChordSlot;
// How often the refresh flags are polled: ten times a second. A pattern loaded elsewhere can
// therefore take up to about this long to appear.
constexpr int refreshMs = 100;
constexpr juce::uint32 syncedTimingColour = NXPalette::Image::text;
constexpr juce::uint32 ownTimingColour = NXPalette::accentOrange;
constexpr juce::uint32 chordPageTextColour = NXPalette::accentBlue;

template <std::size_t N> juce::StringArray namesOf(const std::array<const char*, N>& table)
{
    juce::StringArray names;
    for (const char* name : table)
        names.add(name);
    return names;
}

/** The item texts of the chord pop-ups, made once: notes, notes or none, chord types, voicings. */
struct ChordNameTables
{
    const juce::StringArray notes = namesOf(NOTE_NAMES);
    const juce::StringArray detectNotes = namesOf(NOTE_NAMES_DETECT);
    const juce::StringArray types = namesOf(CHORD_TYPE_NAMES);
    const juce::StringArray positions = namesOf(CHORD_POS_NAMES);
};

// Built on first use and kept for the life of the process. The pop-ups are given the addresses of
// these lists, so a temporary or a list owned by one page would not do.
const ChordNameTables& chordNames()
{
    static const ChordNameTables tables;
    return tables;
}

// The image cache hands out a shared picture for the same data, so controls and pages do not each
// decode their own.
juce::Image strumPicture(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

/** The root, type or position id of chord row 0..24. */
int chordPartId(int part, int row)
{
    static constexpr int firsts[3] = { id::firstChordRoot, id::firstChordType, id::firstChordPosition };
    // Each part has its own run of consecutive ids, so the row is simply added to the first id of
    // that run.
    return firsts[part] + row;
}
} // namespace

KRStrumPanelV1::KRStrumPanelV1(NXPluginExtAPI* api, QOMParameterList* list, KRLocalPluginController* ctrl,
                               EditorHooks hooks, NXSequencer& seq, const int* openStringNotes)
    : pluginApi(api), paramList(list), controller(ctrl), editor(std::move(hooks)), sequencer(seq),
      openNotes(openStringNotes)
{
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    backgroundImage = strumPicture(STRUM_PICTURE(StrumPageBackground));
    // The three groups exist before any radio button, because the buttons are handed raw pointers
    // to them.
    slotGroup = std::make_unique<NXRadioButtonManager>();
    mapPageGroup = std::make_unique<NXRadioButtonManager>();
    patternGroup = std::make_unique<NXRadioButtonManager>();

    buildStrumControls();
    buildChordBank();
    // Slots and pop-ups were added invisible; this shows those that fit the current mode. It runs
    // before fileWindows exists, which is why chordModeChanged() tests that pointer.
    chordModeChanged();
    buildSequencer();
    fileWindows = std::make_unique<KRStrumFileWindows>(*this);
    // Runs resized(), which dereferences nearly every control, so it has to follow all the
    // building steps.
    setSize(1250, 290);
    // Started last, since a tick may repaint the grid and rewrite the pattern labels.
    startTimer(refreshMs);
}

KRStrumPanelV1::~KRStrumPanelV1()
{
    // No tick may arrive while the controls it touches are being taken down.
    stopTimer();
    // The windows go first: their callbacks reach this page.
    fileWindows.reset();
    // Detaches the children while they are all alive; the owning pointers destroy them afterwards.
    removeAllChildren();
    setLookAndFeel(nullptr);
}

// --- Construction ----------------------------------------------------------------------------

void KRStrumPanelV1::buildStrumControls()
{
    const auto widgetFont = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f);
    const auto stateSwitch = [this](std::unique_ptr<FXStateButton>& s, int paramId)
    {
        s = std::make_unique<FXStateButton>(this, STRUM_PICTURE(MainSwitch26), paramList, paramId);
        addAndMakeVisible(*s);
        s->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    };
    // Makes a knob and a number field for the same parameter. The two do not know of each other:
    // partnerOf() lists the pairs and sliderValueChanged() copies the value across.
    const auto knobAndField = [&](std::unique_ptr<NXKnob>& k, std::unique_ptr<NXTextSlider>& f, double step,
                                  int paramId, const juce::String& name, const juce::String& unit)
    {
        k = std::make_unique<NXKnob>(this, step, STRUM_PICTURE(MainKnob54), paramList, paramId);
        addAndMakeVisible(*k);
        f = std::make_unique<NXTextSlider>(this, step, STRUM_PICTURE(TextSliderHover60x20), paramList, paramId, name,
                                           false);
        addAndMakeVisible(*f);
        f->useCustomFont = true;
        f->customFont = widgetFont;
        if (unit.isNotEmpty())
            f->setTextValueSuffix(unit);
    };
    stateSwitch(strumModeSwitch, id::strumToggle);
    stateSwitch(strumTimeModeSwitch, id::strumTimeMode);
    stateSwitch(adsrSwitch, id::strumAdsrSwitch);
    knobAndField(strumTimeKnob, strumTimeValue, 1.0, id::strumTime, "Strum Time", "ms");
    knobAndField(bodyKnob, bodyValue, 0.1, id::strumBodyResponse, "Body Resonance", "s");
    knobAndField(muteKnob, muteValue, 1.0, id::strumMuteDepth, "Mute Depth", "ms");
    knobAndField(noiseKnob, noiseValue, 0.1, id::strokeVolume, "Strum Noise Volume", {});
    knobAndField(humAllKnob, humAllValue, 1.0, id::strumHumanize, "Strum Time Hum All", "ms");
    knobAndField(humEachKnob, humEachValue, 1.0, id::strumTimingHuman, "Strum Time Hum Each", "%");
    knobAndField(humVelKnob, humVelValue, 1.0, id::strumVelocityHuman, "Strum Vel Hum", {});
    // The body and mute pairs occupy the same place on the page, so exactly one of them is
    // visible, chosen by this switch. buttonClicked() swaps them later by the same rule.
    const bool mute = isOn(id::strumAdsrSwitch);
    for (juce::Component* c : std::initializer_list<juce::Component*> { bodyKnob.get(), bodyValue.get() })
        c->setVisible(!mute);
    for (juce::Component* c : std::initializer_list<juce::Component*> { muteKnob.get(), muteValue.get() })
        c->setVisible(mute);
}

void KRStrumPanelV1::buildChordBank()
{
    const auto font13 = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(13.0f);
    const auto font19 = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(19.0f);

    // The map asks for its chord through a callback, so it follows a change of slot or mode as
    // soon as it is refreshed. The second callback publishes the chord under the index that
    // selectedChord() uses; the two choices must stay the same.
    auto map = std::make_unique<NXChordMap>(
        this, [this] { return selectedChord(); },
        [this] { paramList->publishChord(isOn(id::chordMode) ? slots : currentChordSlot()); }, openNotes);
    // A plain pointer is kept because the viewport becomes the owner below. It is valid as long as
    // chordViewport is.
    chordMap = map.get();
    chordViewport = std::make_unique<juce::Viewport>();
    chordViewport->setScrollBarsShown(false, false, false, false);
    chordViewport->setViewedComponent(map.release(), true);
    addAndMakeVisible(*chordViewport);

    for (size_t i = 0; i < mapPageButtons.size(); ++i)
    {
        auto& b = mapPageButtons[i];
        // These two buttons have no parameter behind them: which half of the map is in view is a
        // matter of this page alone, and buttonClicked() handles it.
        b = std::make_unique<NXRadioButton>(this, mapPageGroup.get(), static_cast<int>(i),
                                            STRUM_PICTURE(ChordMapPageButton), nullptr, -1, juce::String(), nullptr);
        b->setToggleState(i == 0, juce::dontSendNotification);
        static const juce::String tips[2] = { NEEDS_TRANS("chordMapPageBtn0C"), NEEDS_TRANS("chordMapPageBtn1C") };
        b->setTooltip(juce::translate(tips[i]));
        b->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(*b);
    }

    // Makes one pop-up, invisible at first. Those of the detected chord only display a result:
    // they are disabled, have no picture and use a larger font. The address of names is kept by
    // the button, so callers must pass lists that outlive it.
    const auto popup = [&](int paramId, const juce::StringArray& names, const char* data, int size, bool detected)
    {
        auto b = std::make_unique<NXPopUpIndexButton>(this, data, size, paramList, paramId, &names, juce::String());
        b->font_ = detected ? font19 : font13;
        addChildComponent(*b);
        if (detected)
        {
            b->setEnabled(false);
            b->setMouseCursor(juce::MouseCursor::NormalCursor);
        }
        else
            b->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        return b;
    };
    for (int k = 0; k < slots; ++k)
    {
        auto& slot = slotButtons[static_cast<size_t>(k)];
        slot = std::make_unique<NXRadioButton>(this, slotGroup.get(), k, STRUM_PICTURE(ChordSlotButton), paramList,
                                               id::chordIndex, juce::String(k + 1), nullptr);
        slot->font_ = font13;
        // The tip names the key that selects the slot. For k = 13 it says chord 14, note name 1 of
        // the table and octave 2, since 13 % 12 is 1 and 13 / 12 + 1 is 2.
        slot->setTooltip("Switch to Chord " + juce::String(k + 1) + "(Strum Mode Note " + NOTE_NAMES[k % 12] +
                         juce::String(k / 12 + 1) + ")");
        slot->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addChildComponent(*slot);
    }
    // Runs one step further than the slot buttons: the last pass makes the pop-ups of the detected
    // chord, which has no slot button.
    for (int k = 0; k <= slots; ++k)
    {
        const bool detected = k == slots;
        const char* data = detected ? nullptr : BinaryData::ChordPopup_png;
        const int size = detected ? 0 : BinaryData::ChordPopup_pngSize;
        rootButtons[static_cast<size_t>(k)] = popup(chordPartId(0, k), chordNames().notes, data, size, detected);
        typeButtons[static_cast<size_t>(k)] = popup(chordPartId(1, k), chordNames().types, data, size, detected);
        positionButtons[static_cast<size_t>(k)] =
            popup(chordPartId(2, k), chordNames().positions, data, size, detected);
    }
    bassButton = popup(id::detectedChordBass, chordNames().detectNotes, nullptr, 0, true);
    trebleButton = popup(id::detectedChordTreble, chordNames().detectNotes, nullptr, 0, true);

    detectPanel = std::make_unique<juce::ImageComponent>("detectPanel");
    detectPanel->setImage(strumPicture(STRUM_PICTURE(ChordDetectPanel)));
    // The panel is decoration; clicks pass through it.
    detectPanel->setInterceptsMouseClicks(false, false);
    addChildComponent(*detectPanel);
    // The panel lies behind the detected chord's pop-ups.
    detectPanel->toBack();

    chordModeSwitch = std::make_unique<FXStateButton>(this, STRUM_PICTURE(MainSwitch26), paramList, id::chordMode);
    chordModeSwitch->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(*chordModeSwitch);
    transposeBox = std::make_unique<FXComboBox>(this, STRUM_PICTURE(StrumCombo60), paramList, id::bankTranspose);
    for (int i = 0; i < chordNames().notes.size(); ++i)
        transposeBox->addItem(chordNames().notes[i], i + 1);
    // Shows the stored value without a message, so that opening the page does not write the
    // parameter.
    transposeBox->setSelectedId(static_cast<int>(paramList->getParameter(id::bankTranspose)) + 1,
                                juce::dontSendNotification);
    addAndMakeVisible(*transposeBox);
    const auto click = [this](std::unique_ptr<FXClickButton>& b, const char* data, int size, const juce::String& tip)
    {
        b = std::make_unique<FXClickButton>(this, data, size, true);
        b->setTooltip(tip);
        b->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(*b);
    };
    click(loadBankButton, STRUM_PICTURE(StrumLoadFile), "Load Whole Chord Bank");
    click(saveBankButton, STRUM_PICTURE(StrumSaveFile), "Save Whole Chord Bank");
    chordPageButton =
        std::make_unique<NXIndexButton>(this, nullptr, 0, paramList, id::chordPage, &chordPageNames_, true);
    chordPageButton->font_ = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f);
    chordPageButton->imageTextColour_ = juce::Colour(chordPageTextColour);
    chordPageButton->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(*chordPageButton);
}

void KRStrumPanelV1::buildSequencer()
{
    const auto label = [this](std::unique_ptr<FXLabel>& l, const juce::String& name)
    {
        l = std::make_unique<FXLabel>(nullptr, 0, name);
        l->setJustificationType(juce::Justification::centredLeft);
        l->setFont(NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(13.0f));
        l->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*l);
    };
    label(patternNumberLabel, "patternNumber");
    label(gridInfoLabel, "gridInfo");
    label(patternNameLabel, "patternName");
    label(patternTimingLabel, "patternTiming");

    for (size_t r = 0; r < rowButtons.size(); ++r)
    {
        auto& b = rowButtons[r];
        // The row number picks both the note the button sends and its tip, so strumSEQNotes_ and
        // seqIconTips_ must list the rows in the same order.
        b = std::make_unique<NXMIDIClickButton>(STRUM_PICTURE(NoteRowButton), controller,
                                                NXStrumSEQMap::strumSEQNotes_[r]);
        b->setTooltip(seqIconTips_[static_cast<int>(r)]);
        // The row buttons work only in strum mode; buttonClicked() updates them when that switch
        // changes.
        b->setEnabled(isOn(id::strumToggle));
        addAndMakeVisible(*b);
    }

    // Filled before it is handed to the grid, so the grid starts out on the contents of the
    // current slot. The default velocity is passed by address, which lets later changes of the
    // field reach the grid.
    editedPattern = paramList->patternCopy(currentPatternSlot());
    grid = std::make_unique<NXStrumSEQMap>(this, sequencer, editedPattern, &paramList->seqDefaultVelocity,
                                           gridInfoLabel.get(), [this] { publishPattern(); });
    // Collects pending refresh flags before an edit begins. If a pattern was loaded since the last
    // tick, the private copy is still the old one; editing and publishing it would overwrite the
    // pattern just loaded.
    grid->beforeEdit = [this] { serveRefreshFlags(); };
    addAndMakeVisible(*grid);

    const auto click = [this](std::unique_ptr<FXClickButton>& b, const char* data, int size, const juce::String& tip)
    {
        b = std::make_unique<FXClickButton>(this, data, size, true);
        b->setTooltip(tip);
        b->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(*b);
    };
    static const juce::String patternNames[8] = {
        "SEQ 1", "SEQ 2", "SEQ 3", "SEQ 4", "SEQ 5", "SEQ 6", "SEQ 7", "SEQ 8"
    };
    copyButton = std::make_unique<NXPopUpClickButtonV1>(this, STRUM_PICTURE(StrumCopy), patternNames, 8);
    // The menu is a member because the button keeps a pointer to it.
    copyMenu = copyButton->buildMenu();
    copyButton->menu_ = &copyMenu;
    copyButton->setTooltip("Copy from Another SEQ");
    copyButton->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(*copyButton);
    click(clearButton, STRUM_PICTURE(StrumClear), "Clear All SEQ Notes");

    // This field has no parameter, hence the null list and the id -1. Its value lives in
    // paramList->seqDefaultVelocity, so its range and starting value have to be set by hand.
    defaultVelocityField = std::make_unique<NXTextSlider>(this, 1.0, STRUM_PICTURE(TextSliderHover60x20), nullptr, -1,
                                                          "SEQ Default Vel", false);
    defaultVelocityField->setRange(0.0, 127.0, 1.0);
    defaultVelocityField->setValue(paramList->seqDefaultVelocity, juce::dontSendNotification);
    defaultVelocityField->setTooltip("Set Default SEQ Note Velocity");
    defaultVelocityField->useCustomFont = true;
    defaultVelocityField->customFont = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f);
    addAndMakeVisible(*defaultVelocityField);

    click(loadPatternButton, STRUM_PICTURE(StrumLoadFile), "Load Pattern");
    click(savePatternButton, STRUM_PICTURE(StrumSaveFile), "Save Pattern");
    seqSyncSwitch = std::make_unique<FXStateButton>(this, STRUM_PICTURE(MainSwitch26), paramList, id::sequencerSync);
    seqSyncSwitch->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(*seqSyncSwitch);
    click(convertButton, STRUM_PICTURE(StrumConvert), "Convert Current Pattern to Riff");

    syncPicture = std::make_unique<juce::ImageComponent>("syncPicture");
    syncPicture->setImage(strumPicture(STRUM_PICTURE(StrumSyncPicture)));
    addChildComponent(*syncPicture);
    tempoLabel = std::make_unique<FXLabel>(nullptr, 0, "tempo");
    tempoLabel->setFont(NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f));
    tempoLabel->setText(juce::String(juce::roundToInt(paramList->timing.tempo)), juce::dontSendNotification);
    addChildComponent(*tempoLabel);

    // Takes the sequencer directly instead of a parameter, and no listener of this page is
    // involved in it.
    dragButton = std::make_unique<NXExportClickButton>(&sequencer, STRUM_PICTURE(DragToHost), juce::String());
    dragButton->setTooltip("Drag to Host");
    addAndMakeVisible(*dragButton);
    click(previousButton, STRUM_PICTURE(StrumPrevious), "Load Previous Pattern");
    seqPlaySwitch = std::make_unique<FXStateButton>(this, STRUM_PICTURE(StrumPlay), paramList, id::sequencerPlay);
    seqPlaySwitch->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible(*seqPlaySwitch);
    click(nextButton, STRUM_PICTURE(StrumNext), "Load Next Pattern");

    for (size_t i = 0; i < patternButtons.size(); ++i)
    {
        auto& b = patternButtons[i];
        b = std::make_unique<NXRadioButton>(this, patternGroup.get(), static_cast<int>(i),
                                            STRUM_PICTURE(StrumPatternButton), paramList, id::patternIndex,
                                            juce::String(static_cast<int>(i) + 1), nullptr);
        b->font_ = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f);
        b->setTooltip(patternTips_[static_cast<int>(i)]);
        b->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible(*b);
    }
    // Needs the grid and the four labels made above, and fills them for the current slot. Nothing
    // built below is touched by it.
    patternChanged();

    swingKnob = std::make_unique<NXKnob>(this, 1.0, STRUM_PICTURE(MainKnob54), paramList, id::sequencerSwing);
    addAndMakeVisible(*swingKnob);
    swingValue = std::make_unique<NXTextSlider>(this, 1.0, STRUM_PICTURE(TextSliderHover60x20), paramList,
                                                id::sequencerSwing, "SEQ Swing", false);
    swingValue->setTextValueSuffix("ticks");
    swingValue->useCustomFont = true;
    swingValue->customFont = NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f);
    addAndMakeVisible(*swingValue);
    // Makes a knob and a combo box for one parameter. The box uses id = value + 1, so a parameter
    // value of 2 selects item 3.
    const auto choice = [this](std::unique_ptr<NXKnob>& k, std::unique_ptr<FXComboBox>& box, int paramId,
                               const juce::String& name, int items, const char* const* texts)
    {
        k = std::make_unique<NXKnob>(this, 1.0, STRUM_PICTURE(MainKnob54), paramList, paramId);
        addAndMakeVisible(*k);
        box = std::make_unique<FXComboBox>(this, STRUM_PICTURE(StrumCombo60), paramList, paramId);
        box->setName(name);
        for (int i = 0; i < items; ++i)
            box->addItem(texts[i], i + 1);
        box->setSelectedId(static_cast<int>(paramList->getParameter(paramId)) + 1, juce::dontSendNotification);
        addAndMakeVisible(*box);
    };
    choice(quantizeKnob, quantizeBox, id::sequencerQuantize, "seqQuantizeBox", static_cast<int>(QUANTIZES.size()),
           QUANTIZES.data());
    // The number of entries is written out here, unlike for the quantize box, so a longer table
    // does not lengthen this list by itself.
    choice(timeSignatureKnob, timeSignatureBox, id::sequencerTimeSig, "seqTimeSignatureBox", 6, TIME_SIGNATURES.data());

    velocityPicture = std::make_unique<juce::ImageComponent>("velocityPicture");
    velocityPicture->setImage(strumPicture(STRUM_PICTURE(StrumVelocityPicture)));
    addAndMakeVisible(*velocityPicture);

    // Enables or disables the quantize and time-signature controls, so it has to wait until they
    // exist.
    seqSyncChanged();
    // Copying into or clearing a pattern is locked while the sequencer plays. This sets the
    // starting state; seqPlayClicked() keeps it up to date.
    const bool playing = isOn(id::sequencerPlay);
    copyButton->setEnabled(!playing);
    clearButton->setEnabled(!playing);
}

// --- Layout ----------------------------------------------------------------------------------

void KRStrumPanelV1::paint(juce::Graphics& g)
{
    // Scales the picture from its own size to the page's fixed 1250 by 290.
    g.drawImage(backgroundImage, 0, 0, 1250, 290, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    NXCaptions::paint(g, { { strumTimeKnob.get(), "Strum Time" },
                           { bodyKnob.get(), "Body" },
                           { muteKnob.get(), "Mute" },
                           { noiseKnob.get(), "Noise" },
                           { humAllKnob.get(), "Human All" },
                           { humEachKnob.get(), "Human Each" },
                           { humVelKnob.get(), "Human Vel" },
                           { swingKnob.get(), "Swing" },
                           { quantizeKnob.get(), "Quantize" },
                           { timeSignatureKnob.get(), "Time Sig" },
                           { strumModeSwitch.get(), "Strum" },
                           { strumTimeModeSwitch.get(), "Each" },
                           { adsrSwitch.get(), "Mute" },
                           { chordModeSwitch.get(), "Detect" } });
}

void KRStrumPanelV1::resized()
{
    strumModeSwitch->setBounds(30, 257, 26, 26);
    strumTimeModeSwitch->setBounds(102, 72, 26, 26);
    adsrSwitch->setBounds(198, 72, 26, 26);
    // Parallel to knobPlaces: entry i here gets place i there, so a new knob needs an entry at the
    // same position in both.
    const std::pair<NXKnob*, NXTextSlider*> knobs[] = {
        { strumTimeKnob.get(), strumTimeValue.get() }, { bodyKnob.get(), bodyValue.get() },
        { muteKnob.get(), muteValue.get() },           { noiseKnob.get(), noiseValue.get() },
        { humAllKnob.get(), humAllValue.get() },       { humEachKnob.get(), humEachValue.get() },
        { humVelKnob.get(), humVelValue.get() },
    };
    // Places 1 and 2 are equal on purpose: the body and mute pairs lie on top of each other and
    // only one of them is visible.
    const juce::Point<int> knobPlaces[] = { { 40, 59 },  { 136, 59 },  { 136, 59 }, { 232, 59 },
                                            { 40, 168 }, { 136, 168 }, { 232, 168 } };
    for (size_t i = 0; i < std::size(knobs); ++i)
    {
        knobs[i].first->setBounds(knobPlaces[i].x, knobPlaces[i].y, 54, 58);
        knobs[i].second->setBounds(knobPlaces[i].x - 2, knobPlaces[i].y + 52, 60, 20);
    }

    chordViewport->setBounds(312, 16, 303, 78);
    mapPageButtons[0]->setBounds(369, 95, 90, 9);
    mapPageButtons[1]->setBounds(469, 95, 90, 9);
    for (int k = 0; k < slots; ++k)
    {
        // Two columns of six, with both pages on the same spots. Slot 15 gives a = 3, so x0 = 154
        // and y = 133, exactly where slot 3 stands on the first page.
        const int a = k % 12, x0 = 154 * (a % 2), y = 110 + 23 * (a / 2);
        const auto i = static_cast<size_t>(k);
        slotButtons[i]->setBounds(x0 + 312, y, 20, 20);
        rootButtons[i]->setBounds(x0 + 335, y, 40, 20);
        typeButtons[i]->setBounds(x0 + 378, y, 40, 20);
        positionButtons[i]->setBounds(x0 + 421, y, 40, 20);
    }
    detectPanel->setBounds(312, 110, 303, 127);
    // Listed from left to right: root, type, bass, treble, position. The last one starts at 317 +
    // 59 * 4 = 553 and ends at 609, inside the panel, which ends at 615.
    juce::Component* detected[] = { rootButtons[slots].get(), typeButtons[slots].get(), bassButton.get(),
                                    trebleButton.get(), positionButtons[slots].get() };
    for (int i = 0; i < 5; ++i)
        detected[i]->setBounds(317 + 59 * i, 150, 56, 65);
    chordModeSwitch->setBounds(312, 257, 26, 26);
    transposeBox->setBounds(413, 257, 60, 26);
    loadBankButton->setBounds(483, 257, 26, 26);
    saveBankButton->setBounds(519, 257, 26, 26);
    chordPageButton->setBounds(555, 257, 60, 26);

    for (size_t k = 0; k < rowButtons.size(); ++k)
        rowButtons[k]->setBounds(635, 28 + 16 * static_cast<int>(k), 15, 11);
    grid->setTopLeftPosition(652, 26);
    // The order in this list is the order on the page, 36 pixels apart, from 635 for the first to
    // 887 for the last.
    juce::Component* bottom[] = { dragButton.get(),     loadPatternButton.get(), savePatternButton.get(),
                                  previousButton.get(), seqPlaySwitch.get(),     nextButton.get(),
                                  seqSyncSwitch.get(),  convertButton.get() };
    for (int i = 0; i < 8; ++i)
        bottom[i]->setBounds(635 + 36 * i, 257, 26, 26);
    syncPicture->setBounds(958, 257, 26, 26);
    tempoLabel->setBounds(1000, 257, 35, 26);
    clearButton->setBounds(1055, 257, 26, 26);
    copyButton->setBounds(1091, 257, 26, 26);
    velocityPicture->setBounds(1127, 257, 26, 26);
    defaultVelocityField->setBounds(1154, 257, 60, 26);
    patternNumberLabel->setBounds(964, 29, 130, 26);
    gridInfoLabel->setBounds(964, 50, 130, 26);
    patternNameLabel->setBounds(964, 83, 130, 26);
    patternTimingLabel->setBounds(964, 102, 130, 26);
    // Two rows of four: pattern 5 lies in column 1 of the lower row, at x = 1132 and y = 84.
    for (int i = 0; i < 8; ++i)
        patternButtons[static_cast<size_t>(i)]->setBounds(1101 + 31 * (i % 4), i < 4 ? 48 : 84, 26, 26);
    swingKnob->setBounds(964, 168, 54, 58);
    quantizeKnob->setBounds(1060, 168, 54, 58);
    timeSignatureKnob->setBounds(1156, 168, 54, 58);
    swingValue->setBounds(962, 220, 60, 20);
    quantizeBox->setBounds(1068, 218, 60, 26);
    timeSignatureBox->setBounds(1164, 218, 60, 26);
}

// --- State -----------------------------------------------------------------------------------

bool KRStrumPanelV1::isOn(int paramId) const
{
    // Switch parameters are floats; from one half upwards they count as on.
    return paramList->getParameter(paramId) >= 0.5f;
}

// Truncates the parameter and limits it to the bank's slots, so the result can index the button
// and chord arrays whatever value the parameter holds. It never yields the row of the detected
// chord.
int KRStrumPanelV1::currentChordSlot() const
{
    return juce::jlimit(0, slots - 1, static_cast<int>(paramList->getParameter(id::chordIndex)));
}

int KRStrumPanelV1::currentPatternSlot() const
{
    return juce::jlimit(0, 7, static_cast<int>(paramList->getParameter(id::patternIndex)));
}

// Points into the live list, not at a copy. In detect mode this is the entry behind the bank's
// slots, whichever slot is selected.
NXChordV1* KRStrumPanelV1::selectedChord() const
{
    return &paramList->chords[static_cast<size_t>(isOn(id::chordMode) ? slots : currentChordSlot())];
}

// Only queues: when this returns, the command may not have been carried out yet, so callers must
// not read its effect straight afterwards. Without a controller the command is dropped.
void KRStrumPanelV1::queueCommand(int code)
{
    if (controller == nullptr)
        return;
    NXCtrlMsg msg;
    msg.type = code;
    controller->queueCommand(msg);
}

void KRStrumPanelV1::timerCallback()
{
    serveRefreshFlags();
}

// Picks up what was signalled from elsewhere since the last call. It is called by the timer and by
// the grid before an edit, so it has to cope with finding nothing to do.
void KRStrumPanelV1::serveRefreshFlags()
{
    if (controller == nullptr)
        return;
    // A loaded pattern means that the private copy is out of date and must be fetched again; the
    // other flag asks for no more than a repaint.
    if (controller->takeRefreshFlag(KRLocalPluginController::patternLoadedFlag))
        patternChanged();
    if (controller->takeRefreshFlag(NXSequencer::gridRefreshFlag))
        grid->repaint();
}

// --- Listeners -------------------------------------------------------------------------------

void KRStrumPanelV1::buttonClicked(juce::Button* button)
{
    // Held for the whole handler, so that the parameter and the chord or pattern data that go with
    // it change under one lock.
    const auto edit = paramList->lockForEditing();
    for (int k = 0; k < slots; ++k)
        if (button == slotButtons[static_cast<size_t>(k)].get())
        {
            pluginApi->setParameterFromGUI(id::chordIndex, static_cast<float>(slotGroup->selected_));
            // In detect mode the map shows the detected chord, which does not depend on the slot,
            // so there is nothing to refresh.
            if (!isOn(id::chordMode))
                chordMap->resized();
            return;
        }
    // Goes through row slots too. The three arrays share one row number, and part tells root, type
    // and position apart, as in chordPartId().
    for (int k = 0; k <= slots; ++k)
        for (int part = 0; part < 3; ++part)
        {
            auto& buttons = part == 0 ? rootButtons : part == 1 ? typeButtons : positionButtons;
            if (button == buttons[static_cast<size_t>(k)].get())
                return chordPopupClicked(buttons[static_cast<size_t>(k)].get(), k, part);
        }
    if (button == bassButton.get() || button == trebleButton.get())
    {
        auto* popup = static_cast<NXPopUpIndexButton*>(button);
        pluginApi->setParameterFromGUI(popup->getParamId(), static_cast<float>(popup->index_));
        return;
    }
    for (auto& b : patternButtons)
        if (button == b.get())
        {
            // The parameter must be set first, because patternChanged() finds the slot by reading
            // it back.
            pluginApi->setParameterFromGUI(id::patternIndex, static_cast<float>(patternGroup->selected_));
            patternChanged();
            return;
        }
    // These switches all send 1 or 0 to their own parameter; the branches below add what else has
    // to follow on the page. The one for the strum time mode has no further effect here.
    for (auto* onOff : { strumModeSwitch.get(), strumTimeModeSwitch.get(), adsrSwitch.get(), seqSyncSwitch.get(),
                         chordModeSwitch.get() })
        if (button == onOff)
        {
            const bool on = onOff->getToggleState();
            pluginApi->setParameterFromGUI(onOff->getParamId(), on ? 1.0f : 0.0f);
            if (onOff == strumModeSwitch.get())
            {
                // The hook may be unset, and when set it may return null, so both are tested. The
                // same goes for the pick below.
                if (auto* main = editor.mainPage ? editor.mainPage() : nullptr)
                {
                    main->keyboard->keyboard_->keyTips_ = on ? QOMMainPanel::strumTips_ : main->soloTips();
                    main->checkKeyboardState();
                }
                if (auto* pick = editor.pick ? editor.pick() : nullptr)
                    pick->setVisible(on);
                for (auto& row : rowButtons)
                    row->setEnabled(on);
            }
            else if (onOff == adsrSwitch.get())
            {
                bodyKnob->setVisible(!on);
                bodyValue->setVisible(!on);
                muteKnob->setVisible(on);
                muteValue->setVisible(on);
            }
            else if (onOff == seqSyncSwitch.get())
            {
                // Sync decides which timing applies, so the grid is fitted again after the
                // controls were switched.
                seqSyncChanged();
                fitGrid();
            }
            else if (onOff == chordModeSwitch.get())
                chordModeChanged();
            return;
        }
    // Kept out of the list above because playing is started and stopped by a queued command and
    // not by setting the parameter here.
    if (button == seqPlaySwitch.get())
        return seqPlayClicked();
    if (button == chordPageButton.get())
    {
        // The page is stored even in detect mode, where no slots are visible; chordModeChanged()
        // reads it back when the bank returns.
        pluginApi->setParameterFromGUI(id::chordPage, static_cast<float>(chordPageButton->index_));
        if (!isOn(id::chordMode))
            showChordPage(chordPageButton->index_);
        return;
    }
    if (button == saveBankButton.get())
        return fileWindows->saveChordBank();
    if (button == loadBankButton.get())
        return loadChordBank();
    if (button == copyButton.get())
        return copyFromPattern(copyButton->result_);
    if (button == clearButton.get())
        return clearPattern();
    if (button == savePatternButton.get())
        return fileWindows->savePattern();
    if (button == loadPatternButton.get())
        return loadPattern();
    // Previous and next change nothing on the page themselves. The new pattern shows up when the
    // controller raises its loaded flag and serveRefreshFlags() finds it.
    if (button == previousButton.get())
        return queueCommand(KRLocalPluginController::previousPatternCommand);
    if (button == nextButton.get())
        return queueCommand(KRLocalPluginController::nextPatternCommand);
    if (button == convertButton.get())
        return convertToRiff();
    for (size_t i = 0; i < mapPageButtons.size(); ++i)
        if (button == mapPageButtons[i].get())
        {
            // With two buttons, 1 - i is the other one. Neither has a parameter to drive it, so
            // both states are set here, and the view then jumps to the left end or 200 pixels
            // along.
            mapPageButtons[i]->setToggleState(true, juce::dontSendNotification);
            mapPageButtons[1 - i]->setToggleState(false, juce::dontSendNotification);
            chordViewport->setViewPosition(i == 0 ? 0 : 200, 0);
            return;
        }
}

// Handles a choice in one of the root, type or position pop-ups; part says which, and row may be
// that of the detected chord.
void KRStrumPanelV1::chordPopupClicked(NXPopUpIndexButton* button, int row, int part)
{
    auto& position = *positionButtons[static_cast<size_t>(row)];
    // A voicing of the user's own belongs to the frets it was drawn with: a new root or type drops it.
    if (part < 2 && position.index_ == NXChordV1::userVoicing && button->menuChosen_)
    {
        // Sent before the new root or type, so the user's voicing is never paired with a chord it
        // was not drawn for. The pop-up's own index is changed as well because this path bypasses
        // its menu.
        pluginApi->setParameterFromGUI(chordPartId(2, row), 0.0f);
        position.index_ = 0;
        position.repaint();
    }
    pluginApi->setParameterFromGUI(button->getParamId(), static_cast<float>(button->index_));
    // Only a change to a chord the map may be showing calls for a refresh; any other row is out of
    // its sight.
    if (row == slots || row == currentChordSlot())
        chordMap->resized();
}

// Reached in two ways. With needsUpdate() set, the switch reports a change of the parameter and
// only the dependent buttons follow; otherwise the user clicked and the matching command is
// queued.
void KRStrumPanelV1::seqPlayClicked()
{
    if (seqPlaySwitch->needsUpdate())
    {
        // Cleared at once, or the user's next click would be taken for a report and no command
        // would be sent.
        seqPlaySwitch->setNeedsUpdate(false);
        const bool playing = isOn(id::sequencerPlay);
        copyButton->setEnabled(!playing);
        clearButton->setEnabled(!playing);
        return;
    }
    queueCommand(seqPlaySwitch->getToggleState() ? KRLocalPluginController::sequencerOnCommand
                                                 : KRLocalPluginController::sequencerOffCommand);
}

// Finds out who sent the message: the chord map, the grid, a file window or one of the child
// controls. The handlers called from here take the editing lock again on the same thread, so that
// lock has to be re-entrant.
void KRStrumPanelV1::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    const auto edit = paramList->lockForEditing();
    if (source == chordMap)
        return chordMapEdited();
    if (source == grid.get())
        return markPatternUnsaved();
    // The pointer is null while the page is still being built.
    if (fileWindows != nullptr && fileWindows->handleChange(source))
        return;
    // The message carries only a broadcaster pointer, so each child is cast to the same base and
    // compared. The chord map is not found this way, as it is a child of the viewport; hence the
    // separate test above.
    for (juce::Component* child : getChildren())
    {
        auto* control = dynamic_cast<NXAutomationControl*>(child);
        if (control == nullptr || static_cast<juce::ChangeBroadcaster*>(control) != source)
            continue;
        if (auto* box = dynamic_cast<juce::ComboBox*>(child))
            return comboBoxChanged(box);
        // Tested before the general button case, because here the value came from the parameter:
        // the map is refreshed and nothing is sent back. The bass and treble pop-ups are left to
        // that general case.
        if (auto* popup = dynamic_cast<NXPopUpIndexButton*>(child);
            popup != nullptr && popup != bassButton.get() && popup != trebleButton.get())
        {
            control->setNeedsUpdate(false);
            chordMap->resized();
            return;
        }
        if (auto* button = dynamic_cast<juce::Button*>(child))
            return buttonClicked(button);
        if (auto* slider = dynamic_cast<juce::Slider*>(child))
        {
            // The update flag is cleared only after the handler has run, so
            // ParameterGesture::passesOn(), which is given the control, still finds it set when it
            // decides whether to send the value.
            sliderValueChanged(slider);
            control->setNeedsUpdate(false);
        }
        return;
    }
}

// The knob and number field pairs. The quantize and time-signature knobs are missing because their
// counterparts are combo boxes, which sliderValueChanged() handles by itself; for them the result
// is expected to be null.
juce::Slider* KRStrumPanelV1::partnerOf(juce::Slider* slider) const
{
    const std::pair<juce::Slider*, juce::Slider*> pairs[] = {
        { strumTimeKnob.get(), strumTimeValue.get() }, { bodyKnob.get(), bodyValue.get() },
        { muteKnob.get(), muteValue.get() },           { noiseKnob.get(), noiseValue.get() },
        { humAllKnob.get(), humAllValue.get() },       { humEachKnob.get(), humEachValue.get() },
        { humVelKnob.get(), humVelValue.get() },       { swingKnob.get(), swingValue.get() },
    };
    return SliderPairs::partnerIn(pairs, slider);
}

void KRStrumPanelV1::sendSliderValue(juce::Slider* slider)
{
    auto* control = dynamic_cast<NXAutomationControl*>(slider);
    // A slider without a parameter has the id -1 and is skipped, and passesOn() can hold the value
    // back. The caller updates the partner control in either case.
    if (control != nullptr && control->getParamId() >= 0 && ParameterGesture::passesOn(*pluginApi, *control))
        pluginApi->setParameterFromGUI(control->getParamId(), static_cast<float>(slider->getValue()));
}

void KRStrumPanelV1::sliderValueChanged(juce::Slider* slider)
{
    const auto edit = paramList->lockForEditing();
    // Not a parameter: the value goes straight into the list and nothing is sent to the host.
    if (slider == defaultVelocityField.get())
    {
        paramList->seqDefaultVelocity = static_cast<int>(slider->getValue());
        return;
    }
    sendSliderValue(slider);
    // Set silently, or the two controls would keep answering each other.
    if (auto* partner = partnerOf(slider))
        partner->setValue(slider->getValue(), juce::dontSendNotification);
    // The box is told with a message, which leads to comboBoxChanged(). A knob value of 2 selects
    // id 3, that handler turns it back into 2 and sets the knob silently, so the exchange ends
    // there.
    if (slider == quantizeKnob.get())
        quantizeBox->setSelectedId(static_cast<int>(slider->getValue()) + 1, juce::sendNotificationAsync);
    else if (slider == timeSignatureKnob.get())
    {
        timeSignatureBox->setSelectedId(static_cast<int>(slider->getValue()) + 1, juce::sendNotificationAsync);
        fitGrid();
    }
}

// Opens a gesture that sliderDragEnded() closes for the same slider; the two calls have to stay
// paired.
void KRStrumPanelV1::sliderDragStarted(juce::Slider* slider)
{
    ParameterGesture::begin(*pluginApi, dynamic_cast<NXAutomationControl*>(slider));
}

void KRStrumPanelV1::sliderDragEnded(juce::Slider* slider)
{
    ParameterGesture::end(*pluginApi, dynamic_cast<NXAutomationControl*>(slider));
}

void KRStrumPanelV1::comboBoxChanged(juce::ComboBox* box)
{
    const auto edit = paramList->lockForEditing();
    auto* control = dynamic_cast<NXAutomationControl*>(box);
    // Id 0 means that nothing is selected and would turn into the parameter value -1.
    if (control == nullptr || box->getSelectedId() < 1)
        return;
    const int value = box->getSelectedId() - 1;
    pluginApi->setParameterFromGUI(control->getParamId(), static_cast<float>(value));
    if (box == transposeBox.get())
        chordMap->resized();
    else if (box == quantizeBox.get())
        quantizeKnob->setValue(value, juce::dontSendNotification);
    else if (box == timeSignatureBox.get())
    {
        // The knob follows silently, because this handler has already sent the value. The grid is
        // fitted afterwards, as its extent depends on the time signature.
        timeSignatureKnob->setValue(value, juce::dontSendNotification);
        fitGrid();
    }
}

// --- Chord bank ------------------------------------------------------------------------------

void KRStrumPanelV1::showChordPage(int page)
{
    for (int k = 0; k < slots; ++k)
    {
        // Page 1 shows slots 12 to 23. Page -1 matches none of them, which is how detect mode
        // hides the whole bank. The row of the detected chord is not touched.
        const bool shown = k / 12 == page;
        const auto i = static_cast<size_t>(k);
        slotButtons[i]->setVisible(shown);
        rootButtons[i]->setVisible(shown);
        typeButtons[i]->setVisible(shown);
        positionButtons[i]->setVisible(shown);
    }
}

// Switches between the chord bank and chord detection. The two sets of controls share the same
// area, so each call shows one and hides the other completely; it can be called again without harm
// to either.
void KRStrumPanelV1::chordModeChanged()
{
    const bool detect = isOn(id::chordMode);
    chordMap->setEnabled(!detect);
    if (detect)
        showChordPage(-1);
    else
        showChordPage(juce::jlimit(0, 1, static_cast<int>(paramList->getParameter(id::chordPage))));
    for (juce::Component* c : std::initializer_list<juce::Component*> { transposeBox.get(), loadBankButton.get(),
                                                                        saveBankButton.get(), chordPageButton.get() })
        c->setVisible(!detect);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             detectPanel.get(), rootButtons[slots].get(), typeButtons[slots].get(), positionButtons[slots].get(),
             bassButton.get(), trebleButton.get() })
        c->setVisible(detect);
    // The button that opens the bank browser is hidden in this mode, so a browser still open goes
    // too. It is only hidden and can be shown again later.
    if (detect && fileWindows != nullptr)
        fileWindows->closeChordBrowser();
    // Comes last: the map asks selectedChord() again, which now answers with another chord.
    chordMap->resized();
}

// Carries a chord drawn on the map back to its three pop-ups and parameters. It writes the pop-ups
// directly instead of going through chordPopupClicked(), which would drop a voicing of the user's
// own.
void KRStrumPanelV1::chordMapEdited()
{
    const int v = isOn(id::chordMode) ? slots : currentChordSlot();
    const auto& chord = paramList->chords[static_cast<size_t>(v)];
    const int root = indexOfName(NOTE_NAMES, chord.root);
    const int type = indexOfName(CHORD_TYPE_NAMES, chord.type);
    const auto i = static_cast<size_t>(v);
    const auto show = [this](NXPopUpIndexButton& b, int part, int row, int value)
    {
        // A name outside the tables (an unrecognised chord) leaves its pop-up and parameter alone.
        if (value < 0)
            return;
        b.index_ = value;
        b.repaint();
        pluginApi->setParameterFromGUI(chordPartId(part, row), static_cast<float>(value));
    };
    show(*positionButtons[i], 2, v, chord.voicing);
    show(*rootButtons[i], 0, v, root);
    show(*typeButtons[i], 1, v, type);
}

void KRStrumPanelV1::loadChordBank()
{
    // The answer to the prompt can come after the page is gone, so the callbacks are tied to the
    // life of this page. The same action serves both the direct path and the prompt.
    const auto open = NXPrompter::whileAlive(this, [this] { fileWindows->showChordBrowser(); });
    if (paramList->chordBankSaved)
        return open();
    NXPrompter::get().ask({}, "You have unsaved chords. Do you want to proceed?", { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [open](int answer)
                                                 {
                                                     // Answers are numbered in the order of the buttons,
                                                     // so 0 is "Yes"; any other answer leaves the bank as
                                                     // it is.
                                                     if (answer == 0)
                                                         open();
                                                 }));
}

// Static, with the page passed in, so that it has the form of a plain callback. A result of 0 or
// less means nothing was saved, and the page stays unchanged.
void KRStrumPanelV1::chordSaved(int result, KRStrumPanelV1* page)
{
    if (result <= 0 || page == nullptr)
        return;
    auto& list = *page->paramList;
    // The saved key becomes the bank's transposition: a key of 4 is stored as 4.0 and selects id
    // 5. The box then sends its message later, and comboBoxChanged() refreshes the chord map.
    list.params[static_cast<size_t>(id::bankTranspose)]->storeValue(static_cast<float>(list.chordFile.key));
    page->transposeBox->setSelectedId(list.chordFile.key + 1, juce::sendNotificationAsync);
}

// --- Patterns --------------------------------------------------------------------------------

void KRStrumPanelV1::publishPattern()
{
    // Replaces the slot's whole record by the private copy, so the copy must be up to date before
    // an edit; see the grid's beforeEdit.
    paramList->publishPattern(currentPatternSlot(), editedPattern);
}

void KRStrumPanelV1::markPatternUnsaved()
{
    // Only the first edit after a save needs this extra publish to clear the flag; the grid
    // publishes the notes themselves through its own callback.
    if (editedPattern.saved)
    {
        editedPattern.saved = false;
        publishPattern();
    }
    patternNameLabel->setText("*" + editedPattern.name, juce::dontSendNotification);
}

void KRStrumPanelV1::fitGrid()
{
    grid->fitToSequencer();
}

// Fetches the current slot anew and shows its name and timing. Whatever was in the private copy
// and not yet published is lost, so callers publish first.
void KRStrumPanelV1::patternChanged()
{
    const int slot = currentPatternSlot();
    editedPattern = paramList->patternCopy(slot);
    patternNumberLabel->setText("SEQ#" + juce::String(slot + 1), juce::dontSendNotification);
    grid->repaint();
    // A leading star marks a pattern with unsaved changes, as in markPatternUnsaved(). The star is
    // part of the label only, not of the stored name.
    patternNameLabel->setText((editedPattern.saved ? "" : "*") + editedPattern.name, juce::dontSendNotification);
    patternTimingLabel->setText(juce::String(nameAt(TIME_SIGNATURES, editedPattern.timeSignature)) + " | " +
                                    nameAt(QUANTIZES, editedPattern.quantize) + " | " + juce::String(editedPattern.bpm),
                                juce::dontSendNotification);
    fitGrid();
}

void KRStrumPanelV1::seqSyncChanged()
{
    const bool sync = isOn(id::sequencerSync);
    syncPicture->setVisible(sync);
    tempoLabel->setVisible(sync);
    // With sync off the pattern's own timing applies, so these controls are disabled and the
    // timing label changes to the accent colour to show where the values come from.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             quantizeKnob.get(), quantizeBox.get(), timeSignatureKnob.get(), timeSignatureBox.get() })
        c->setEnabled(sync);
    patternTimingLabel->setColour(juce::Label::textColourId, juce::Colour(sync ? syncedTimingColour : ownTimingColour));
}

void KRStrumPanelV1::copyFromPattern(int item)
{
    // Menu items count from 1, and a menu closed without a choice gives 0, which ends here.
    if (item < 1 || item > 8)
        return;
    // Item 3 copies slot 2, with its name and saved state as well as its notes, into the slot
    // shown.
    editedPattern = paramList->patternCopy(item - 1);
    // Must come before patternChanged(), which reloads the private copy from the slot and would
    // otherwise throw the copied pattern away.
    publishPattern();
    patternChanged();
}

void KRStrumPanelV1::clearPattern()
{
    // An empty pattern stays as it is, so clearing twice does not mark it as unsaved.
    if (editedPattern.notes.empty())
        return;
    editedPattern.notes.clear();
    publishPattern();
    grid->repaint();
    // The grid speaks as if it had been edited by hand: the message returns to
    // changeListenerCallback(), which calls markPatternUnsaved().
    grid->sendChangeMessage();
}

void KRStrumPanelV1::loadPattern()
{
    const auto open = NXPrompter::whileAlive(this, [this] { fileWindows->showPatternBrowser(); });
    // The private copy is asked, since its flag is cleared with the first edit. A saved pattern
    // can be replaced without a question.
    if (editedPattern.saved)
        return open();
    NXPrompter::get().ask({}, "You have not saved current pattern. Do you want to proceed?", { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [open](int answer)
                                                 {
                                                     if (answer == 0)
                                                         open();
                                                 }));
}

void KRStrumPanelV1::patternSaved(int result, KRStrumPanelV1* page)
{
    if (result < 1 || page == nullptr)
        return;
    // Takes over the record that the save put into the slot, including its new name and timing.
    page->patternChanged();
    page->paramList->retimeSequencerToPattern();
    // A second fit is needed: the one inside patternChanged() ran before the sequencer took on the
    // pattern's timing.
    page->fitGrid();
}

void KRStrumPanelV1::convertToRiff()
{
    if (controller == nullptr)
        return;
    // A playing riff is asked to stop before its contents are replaced. The command is only
    // queued, so the riff may still be on when the conversion starts.
    if (paramList->riffer != nullptr && paramList->riffer->on)
        queueCommand(KRLocalPluginController::riffOffCommand);
    // The riff page opens only after a successful conversion and if the editor supplied a way to
    // show it; otherwise the user stays on this page.
    if (paramList->convertPatternToRiff().wasOk() && editor.showRiffPage)
        editor.showRiffPage();
}

#undef STRUM_PICTURE
