/*
 * Builds and runs the riff page around the note grid: a strip of note controls on top, a bottom
 * bar for files, tools, playing and timing, and the pop-up windows. The grid holds the riff being
 * edited; the controls change it through setAttribute and changeRiff, and a change message from
 * the grid makes checkMapStatus show the first selected note. Play and previous/next go to the
 * controller as queued command codes, while sync, feedback, metronome and global timing are
 * parameters. Button, slider and combo handlers hold the parameter list's editing lock; answers to
 * questions arrive later, after that lock is released.
 */
#include "gui/pages/riff/NXRiffPanelV2.h"
#include "base/KRLocalPluginController.h"
#include "base/NXCtrlMsg.h"
#include "base/NXPluginExtAPI.h"
#include "base/NXSafeFile.h"
#include "gui/pages/ParameterGesture.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "gui/pages/riff/NXRiffLoadWindowV1.h"
#include "gui/pages/riff/NXRiffMapV2.h"
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXBendMap.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXLabel.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXNoteButtons.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXTextSlider.h"
#include "guitar/QEFRiffer.h"
#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <BinaryData.h>
#include <cmath>

// Indexed by file operation number, so the order is fixed. Index 0, "New Riff", gets no entry in
// the file menu: buildBottomBar starts at loadOperation. Each name with a shortcut closes a
// bracket that cmdName has to open.
const juce::StringArray NXRiffPanelV2::fileMenuItem_ { juce::String("New Riff ") + cmdName + "Shift + N)",
                                                       juce::String("Load ") + cmdName + "O)",
                                                       juce::String("Save ") + cmdName + "S)",
                                                       juce::String("Save As ") + cmdName + "Shift + S)",
                                                       "Import MIDI",
                                                       "Export MIDI" };

namespace
{
namespace id = QOMParamId;
// Expands to two comma-separated values, the picture's bytes and their size, so one use fills two
// parameters of a call or both members of a pair.
#define RIFF_PICTURE(name) BinaryData::name##_png, BinaryData::name##_pngSize

using RiffCommands = KRLocalPluginController;
constexpr int riffPopupStyle = juce::ComponentPeer::windowHasCloseButton;
constexpr juce::uint32 riffNameColour = NXPalette::Image::dimText;
constexpr const char* unsavedQuestion = "You have not saved current riff. Do you want to proceed?";
constexpr const char* durationQuestion = "Do you want to preserve the note durations?";
constexpr const char* midiPatterns = "*.mid;*.midi";

// Item ids are the index plus one, because a JUCE combo box keeps id 0 for "nothing selected".
// Names[0] gets id 1, and getSelectedItemIndex gives back 0 for it, so handlers can use the index
// directly as the stored code.
template <std::size_t N> void addItems(juce::ComboBox& box, const std::array<const char*, N>& names)
{
    for (std::size_t i = 0; i < N; ++i)
        box.addItem(names[i], static_cast<int>(i) + 1);
}

/** The item of a bound box whose index is its parameter's value, or none. */
void selectParameterItem(juce::ComboBox& box, float value)
{
    // Parameters are floats, so the value is truncated to an index: 2.0 selects the third item,
    // which has id 3. A value below 0 or past the last item clears the box. No notification is
    // sent, otherwise showing a value would run comboBoxChanged as if the user had picked it.
    const int index = static_cast<int>(value);
    if (index >= 0 && index < box.getNumItems())
        box.setSelectedItemIndex(index, juce::dontSendNotification);
    else
        box.setSelectedId(0, juce::dontSendNotification);
}

/** Selects item index n (none when there is no such item), without notification. */
void selectIndex(juce::ComboBox& box, int n)
{
    // Riff fields can hold a code the box has no item for, and the box then shows nothing instead
    // of a wrong name.
    if (n >= 0 && n < box.getNumItems())
        box.setSelectedItemIndex(n, juce::dontSendNotification);
    else
        box.setSelectedId(0, juce::dontSendNotification);
}
} // namespace

// The build order matters. The viewer comes first because the page borrows its grid, then every
// control, then the calls that fill them, since checkMapStatus, syncChanged and riffChanged use
// the controls without null checks. setSize comes after them all because it runs resized(), which
// places every control.
NXRiffPanelV2::NXRiffPanelV2(NXRiffer& r, NXPluginExtAPI* api, QOMParameterList* list, NXPluginController* ctrl,
                             juce::AudioProcessorEditor*)
    : riffer(r), extAPI(api), paramList(list), controller(ctrl)
{
    // The bend editor, the dice panel and the save dialog reach the desktop through this function
    // object, so it can be replaced to show them another way without changing presentPopup or
    // saveRiffAs.
    putOnDesktop = [](juce::Component& window, int flags) { window.addToDesktop(flags); };
    setLookAndFeel(&NXLookAndFeelV1::getDefault());
    backgroundImage = juce::ImageCache::getFromMemory(RIFF_PICTURE(RiffPageBackground));
    dividerImage = juce::ImageCache::getFromMemory(RIFF_PICTURE(RiffDivider));

    riffViewer = std::make_unique<NXRiffViewerV2>(&riffer, paramList, controller);
    // A borrowed pointer: the viewer owns the grid, so riffMap is valid only as long as riffViewer
    // is.
    riffMap = riffViewer->riffMap.get();
    riffMap->addChangeListener(this);
    // An undo or a load elsewhere may remove the note the bend editor shows: it shows the new first
    // note once the grid's change message has arrived, and nothing until then.
    riffMap->onNotesReplaced = [this]
    {
        if (bendMap != nullptr)
            bendMap->setCurve({}, 0);
    };
    addAndMakeVisible(*riffViewer);

    riffNameLabel = std::make_unique<NXLabel>(juce::String(), juce::String(), nullptr, 0);
    riffNameLabel->setFont(juce::Font(20.0f, juce::Font::plain));
    riffNameLabel->setColour(juce::Label::textColourId, juce::Colour(riffNameColour));
    // The name label covers 1250 by 40 pixels of the page's top. Letting clicks through means a
    // press there reaches the page's mouseDown and clears the selection.
    riffNameLabel->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*riffNameLabel);

    buildAttributeControls();
    buildBottomBar();
    buildTempoControls();
    // The browser lives as long as the page; it goes on the desktop the first time it is shown.
    riffLoadWindow = std::make_unique<NXRiffLoadWindowV1>(this, paramList);

    checkMapStatus();
    syncChanged();
    riffChanged();
    // The page takes the size of its background picture, and the bottom bar is laid out from that
    // height.
    setSize(backgroundImage.getWidth(), backgroundImage.getHeight());
    // Without keyboard focus the page would get no key presses of its own, and its shortcuts in
    // keyPressed would depend on a child passing them up.
    setWantsKeyboardFocus(true);
}

// Teardown runs from the outside in: windows first, then the link to the grid, then the viewer
// that owns the grid, then the remaining children.
NXRiffPanelV2::~NXRiffPanelV2()
{
    // The windows and pop-ups first: their callbacks reach this page.
    if (riffLoadWindow != nullptr)
        riffLoadWindow->removeFromDesktop();
    riffLoadWindow.reset();
    if (riffSaveWindow != nullptr)
        riffSaveWindow->removeFromDesktop();
    riffSaveWindow.reset();
    bendMap.reset();
    dicePanel.reset();
    if (riffMap != nullptr)
    {
        // The page must leave the grid's listener list, and its callback must go, while the grid
        // still exists; the next step destroys the grid with the viewer, and riffMap is then
        // cleared so it does not dangle.
        riffMap->removeChangeListener(this);
        riffMap->onNotesReplaced = nullptr;
    }
    riffViewer.reset();
    riffMap = nullptr;
    removeAllChildren();
    // JUCE wants a component to let go of its look-and-feel before it is destroyed.
    setLookAndFeel(nullptr);
}

// --- Construction ----------------------------------------------------------------------------

juce::ImageComponent& NXRiffPanelV2::addIcon(std::unique_ptr<juce::ImageComponent>& icon, const char* data, int size,
                                             bool visible)
{
    // Fills the caller's slot, which owns the icon; the returned reference is valid until that
    // slot is filled again or reset. Icons ignore the mouse, so a click on one goes to the page
    // behind it. With visible false the icon is added hidden, for checkMapStatus to show later.
    icon = std::make_unique<juce::ImageComponent>();
    icon->setImage(juce::ImageCache::getFromMemory(data, size), juce::RectanglePlacement::centred);
    icon->setInterceptsMouseClicks(false, false);
    if (visible)
        addAndMakeVisible(*icon);
    else
        addChildComponent(*icon);
    return *icon;
}

void NXRiffPanelV2::buildAttributeControls()
{
    // These boxes are bound to no parameter (null list, id -1) because they edit notes, not plugin
    // settings. They start hidden, since which of them apply depends on the selected note.
    const auto box = [this](std::unique_ptr<FXComboBox>& b, const char* data, int size, const juce::String& tip)
    {
        b = std::make_unique<FXComboBox>(this, data, size, nullptr, -1);
        b->setTooltip(tip);
        addChildComponent(*b);
        return b.get();
    };
    // An interval of 0.0 makes the slider continuous; sliderValueChanged cuts the value to a whole
    // number, so 99.7 is stored as 99.
    const auto slider = [this](std::unique_ptr<NXTextSlider>& s, double low, double high, const juce::String& suffix,
                               const juce::String& tip)
    {
        s = std::make_unique<NXTextSlider>(this, 1.0, RIFF_PICTURE(RiffSliderHover), nullptr, -1, tip, false);
        s->setRange(low, high, 0.0);
        if (suffix.isNotEmpty())
            s->setTextValueSuffix(suffix);
        s->setTooltip(tip);
        addChildComponent(*s);
    };

    addIcon(pitchIcon, RIFF_PICTURE(RiffCaptionPitch), false);
    box(pitchBox, RIFF_PICTURE(RiffCombo60), "Note Pitch\n*Can also be adjusted by dragging the note vertically.");
    // Frets 0 to 22 get ids 1 to 23, so the item index is the fret. The numbers are only first
    // texts: checkMapStatus replaces them with the note names of the selected note's string.
    for (int fret = 0; fret <= 22; ++fret)
        pitchBox->addItem(juce::String(fret), fret + 1);
    box(directionBox, RIFF_PICTURE(RiffCombo60), {});
    // The order is a code: index 0 is down and index 1 is up, which checkMapStatus relies on when
    // it turns strumDown into an item.
    directionBox->addItem("Down", 1);
    directionBox->addItem("Up", 2);
    addIcon(velocityIcon, RIFF_PICTURE(RiffCaptionVelocity), false);
    slider(velocitySlider, 0, 127, {}, "Note Velocity");
    addIcon(offVelocityIcon, RIFF_PICTURE(RiffCaptionOffVelocity), false);
    slider(offVelocitySlider, 0, 127, {}, "Note Off Velocity");
    addIcon(strumTimeIcon, RIFF_PICTURE(RiffCaptionStrumTime), false);
    slider(strumTimeSlider, 1, 1000, "ms", {});
    addItems(*box(articulationBox, RIFF_PICTURE(RiffCombo120), "Note Articulation"), QEFRiffer::articulationNames_);
    addItems(*box(fxBox, RIFF_PICTURE(RiffCombo150), "Note Articulation"), QEFRiffer::fxNames_);
    box(legatoBox, RIFF_PICTURE(RiffCombo120), "Note Legato");
    for (std::size_t i = 0; i < NXRiffNote::legatoNames_.size(); ++i)
    {
        const juce::String name(NXRiffNote::legatoNames_[i]);
        // Only the shown text is shortened. The item keeps its place in legatoNames_, so its index
        // is still the note's legato code.
        legatoBox->addItem(name == "Hammer-On/Pull-Off" ? juce::String("HO/PO") : name, static_cast<int>(i) + 1);
    }
    addItems(*box(chordRootBox, RIFF_PICTURE(RiffCombo60), {}), NOTE_NAMES);
    addItems(*box(chordTypeBox, RIFF_PICTURE(RiffCombo120), {}), CHORD_TYPE_NAMES);
    // The last id equals the number of names, so this disables the last chord type: the box can
    // still show it for a chord that has it, but the user cannot pick it from the list. The chord
    // positions below are treated the same way.
    chordTypeBox->setItemEnabled(static_cast<int>(CHORD_TYPE_NAMES.size()), false);
    addItems(*box(chordPosBox, RIFF_PICTURE(RiffCombo60), {}), CHORD_POS_NAMES);
    chordPosBox->setItemEnabled(static_cast<int>(CHORD_POS_NAMES.size()), false);
    addIcon(vibratoRangeIcon, RIFF_PICTURE(RiffCaptionVibrato), false);
    slider(vibratoRangeSlider, 1, 100, {}, "Note Vibrato Range");
    box(vibratoRateBox, RIFF_PICTURE(RiffCombo60), "Note Vibrato Rate");
    // The common prefix is cut from the shown text because the box is only 60 pixels wide; the
    // index, which is the stored code, is unaffected.
    for (std::size_t i = 0; i < NXRiffNote::vibratoTypeNames_.size(); ++i)
        vibratoRateBox->addItem(juce::String(NXRiffNote::vibratoTypeNames_[i]).replace("Vib Rate ", ""),
                                static_cast<int>(i) + 1);
    addIcon(bendIcon, RIFF_PICTURE(RiffCaptionBend), false);
    addItems(*box(bendTypeBox, RIFF_PICTURE(RiffCombo120), "Note Bend Type"), NXRiffNote::bendTypeNames_);
    bendEditorButton = std::make_unique<FXClickButton>(this, RIFF_PICTURE(RiffBendEditor), true);
    bendEditorButton->setTooltip("Open Bend Editor");
    addChildComponent(*bendEditorButton);
    addIcon(durationIcon, RIFF_PICTURE(RiffCaptionDuration), false);
    slider(durationSlider, 1, 100, "%", "Note Duration\n*Can also be adjusted by ctrl-dragging the note horizontally.");
}

void NXRiffPanelV2::buildBottomBar()
{
    measuresIcon = std::make_unique<juce::ImageComponent>();
    const auto measures = juce::ImageCache::getFromMemory(RIFF_PICTURE(RiffMeasures));
    // The picture holds two frames, one above the other, and the icon takes the top half. The
    // measures box is built from the whole picture and is placed at the same spot.
    measuresIcon->setImage(measures.getClippedImage({ 0, 0, measures.getWidth(), measures.getHeight() / 2 }),
                           juce::RectanglePlacement::centred);
    measuresIcon->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*measuresIcon);
    measuresBox = std::make_unique<NXSimpleComboBox>(this, RIFF_PICTURE(RiffMeasures));
    // Here the id is the number of measures itself, unlike in the other boxes. riffChanged and
    // comboBoxChanged therefore use the selected id and not the index: 4 measures is id 4, index
    // 3.
    for (int m = 1; m <= NXRiffer::maxMeasures; ++m)
        measuresBox->addItem(juce::String(m), m);
    measuresBox->setTooltip("Measures");
    addAndMakeVisible(*measuresBox);

    exportButton = std::make_unique<NXExportClickButton>(&riffer, RIFF_PICTURE(RiffExport), juce::String());
    exportButton->setTooltip("Drag to Host\n*Can also import midi by dragging inside");
    addAndMakeVisible(*exportButton);

    fileMenu = std::make_unique<juce::PopupMenu>();
    fileMenu->setLookAndFeel(&NXLookAndFeelV1::getDefault());
    // The pictures start with Load, one place behind fileMenuItem_, hence item - 1 below. Adding
    // an operation needs a name, a picture and a case in fileOperation, all in the same order.
    const std::pair<const char*, int> menuIcons[] = { { RIFF_PICTURE(RiffMenuLoad) },
                                                      { RIFF_PICTURE(RiffMenuSave) },
                                                      { RIFF_PICTURE(RiffMenuSaveAs) },
                                                      { RIFF_PICTURE(RiffMenuImport) },
                                                      { RIFF_PICTURE(RiffMenuExport) } };
    for (int item = loadOperation; item <= exportMidiOperation; ++item)
    {
        const auto& [data, size] = menuIcons[item - 1];
        fileMenu->addItem(item, fileMenuItem_[item], true, false, juce::ImageCache::getFromMemory(data, size));
    }
    fileButton = std::make_unique<NXPopUpClickButtonV1>(this, RIFF_PICTURE(RiffFile), fileMenuItem_.begin(),
                                                        fileMenuItem_.size());
    // The button gets a plain pointer to the menu, which stays owned by the page, so fileMenu must
    // not be replaced without setting this again.
    fileButton->menu_ = fileMenu.get();
    fileButton->setTooltip("File");
    addAndMakeVisible(*fileButton);
    editButton = std::make_unique<NXPopUpClickButtonV1>(this, RIFF_PICTURE(RiffEdit), nullptr, -1);
    // The grid rebuilds this menu in place whenever its choices change.
    editButton->menu_ = const_cast<juce::PopupMenu*>(&riffMap->getEditMenu());
    editButton->setTooltip("Edit");
    addAndMakeVisible(*editButton);

    // One picture per button, in the order of toolOfButton, which gives the grid's tool number for
    // each place. The grid has eight tools and there are six buttons: copy-move and length drag
    // have none. Changing one of these lists means changing the other and toolButtons with it.
    const std::pair<const char*, int> toolPictures[] = {
        { RIFF_PICTURE(RiffToolSelect) }, { RIFF_PICTURE(RiffToolMove) },  { RIFF_PICTURE(RiffToolDraw) },
        { RIFF_PICTURE(RiffToolErase) },  { RIFF_PICTURE(RiffToolSplit) }, { RIFF_PICTURE(RiffToolGlue) }
    };
    for (std::size_t k = 0; k < toolButtons.size(); ++k)
    {
        auto& b = toolButtons[k];
        b = std::make_unique<FXStateButton>(this, toolPictures[k].first, toolPictures[k].second, nullptr, -1);
        // In one radio group, JUCE switches the other buttons off when one is switched on, so
        // checkMapStatus needs to light just one of them.
        b->setRadioGroupId(30);
        // Tool numbers index editToolItems_, and the range check gives a tool without a name an
        // empty tooltip instead of reading past the array.
        const auto tool = static_cast<std::size_t>(toolOfButton[k]);
        b->setTooltip(tool < NXRiffMapV2::editToolItems_.size() ? juce::String(NXRiffMapV2::editToolItems_[tool])
                                                                : juce::String());
        addAndMakeVisible(*b);
    }

    // These toggles are bound to a parameter, so they can also change from outside; such a change
    // arrives in changeListenerCallback, which hands it to buttonClicked.
    const auto stateButton = [this](std::unique_ptr<FXStateButton>& b, const char* data, int size, int paramId)
    {
        b = std::make_unique<FXStateButton>(this, data, size, paramList, paramId);
        addAndMakeVisible(*b);
    };
    const auto clickButton =
        [this](std::unique_ptr<FXClickButton>& b, const char* data, int size, const juce::String& tip)
    {
        b = std::make_unique<FXClickButton>(this, data, size, true);
        b->setTooltip(tip);
        addAndMakeVisible(*b);
    };
    stateButton(feedbackButton, RIFF_PICTURE(RiffFeedback), id::riffFeedback);
    stateButton(metronomeButton, RIFF_PICTURE(RiffMetronome), id::riffMetronome);
    addIcon(insertVelocityIcon, RIFF_PICTURE(RiffCaptionInsertVelocity), true);
    insertVelocitySlider = std::make_unique<NXTextSlider>(this, 1.0, RIFF_PICTURE(RiffSliderHover), paramList,
                                                          id::riffInsertVelocity, "Insert Velocity", false);
    addAndMakeVisible(*insertVelocitySlider);
    clickButton(fixVelocityButton, RIFF_PICTURE(RiffFixVelocity),
                "Fix velocity of selected notes with insert velocity. (Shift + V)");
    clickButton(diceButton, RIFF_PICTURE(RiffDice), "Open Riff Dice Window");
    clickButton(legatoButton, RIFF_PICTURE(RiffLegato), "Legato");
    clickButton(restrictButton, RIFF_PICTURE(RiffRestrict), "Restrict");
    clickButton(prevRiffButton, RIFF_PICTURE(RiffPrevious), "Load Previous Riff");
    stateButton(playButton, RIFF_PICTURE(RiffPlay), id::riffPlay);
    clickButton(nextRiffButton, RIFF_PICTURE(RiffNext), "Load Next Riff");
    stateButton(syncButton, RIFF_PICTURE(RiffSync), id::riffSync);
    addIcon(tempoIcon, RIFF_PICTURE(RiffCaptionTempo), true);
}

void NXRiffPanelV2::buildTempoControls()
{
    hostBpmLabel = std::make_unique<NXLabel>(juce::String(), juce::String(), nullptr, 0);
    hostBpmLabel->setTooltip("Host BPM");
    showHostTempo();
    hostBpmLabel->setColour(juce::Label::textColourId, juce::Colour(NXPalette::Image::text));
    hostBpmLabel->setFont(NXLookAndFeelV1::widgetFontInfo().getFont());
    hostBpmLabel->setJustificationType(juce::Justification::centred);
    addChildComponent(*hostBpmLabel);

    // A parameter id of -1 makes an unbound box. The two global boxes are bound and show the
    // parameters used when synced to the host; the two riff boxes below are unbound and edit the
    // riff's own fields. syncChanged decides which pair is visible.
    const auto box = [this](std::unique_ptr<FXComboBox>& b, int paramId, const juce::String& tip)
    {
        b = std::make_unique<FXComboBox>(this, RIFF_PICTURE(RiffCombo60), paramId >= 0 ? paramList : nullptr, paramId);
        b->setTooltip(tip);
        addChildComponent(*b);
        return b.get();
    };
    addItems(*box(globalTimeSigBox, id::riffTimeSig, "Riff Time Signature"), TIME_SIGNATURES);
    selectParameterItem(*globalTimeSigBox, paramList->getParameter(id::riffTimeSig));
    addItems(*box(globalQuantizeBox, id::riffQuantize, "Riff Quantize"), QUANTIZES);
    selectParameterItem(*globalQuantizeBox, paramList->getParameter(id::riffQuantize));
    riffBpmSlider =
        std::make_unique<NXTextSlider>(this, 1.0, RIFF_PICTURE(RiffSliderHover), nullptr, -1, "Riff BPM", false);
    // The same limits are applied again wherever a tempo is shown or stored, because a loaded riff
    // may carry one outside this range.
    riffBpmSlider->setRange(minimumTempo, maximumTempo, 0.0);
    riffBpmSlider->setTooltip("Riff BPM");
    addChildComponent(*riffBpmSlider);
    addItems(*box(riffTimeSigBox, -1, "Riff Time Signature"), TIME_SIGNATURES);
    addItems(*box(riffQuantizeBox, -1, "Riff Quantize"), QUANTIZES);
}

// --- Painting and layout ---------------------------------------------------------------------

void NXRiffPanelV2::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, 0, 0);
    // Dividers between the groups of the bottom bar, starting two pixels above the buttons, which
    // sit at height - 35.
    if (dividerImage.isValid())
        for (const int x : { 231, 423, 630, 749, 904 })
            g.drawImageAt(dividerImage, x, getHeight() - 37);
}

void NXRiffPanelV2::resized()
{
    // Several controls share a place on purpose, because a selected note has one kind: pitch and
    // strum direction both start at x 149, and strum time, off velocity and the FX box all start
    // at 316. Their visibility keeps them from overlapping. articulationBox and legatoBox are
    // missing here because their place depends on the note, so checkMapStatus sets it.
    const int h = getHeight();
    const int b = h - 35;
    riffNameLabel->setBounds(0, 11, 1250, 40);
    riffViewer->setTopLeftPosition(40, 49);
    pitchIcon->setBounds(122, 23, 26, 26);
    pitchBox->setBounds(149, 23, 60, 26);
    directionBox->setBounds(149, 23, 60, 26);
    velocityIcon->setBounds(219, 23, 26, 26);
    velocitySlider->setBounds(246, 23, 60, 26);
    fxBox->setBounds(316, 23, 150, 26);
    durationIcon->setBounds(413, 23, 26, 26);
    durationSlider->setBounds(440, 23, 60, 26);
    strumTimeIcon->setBounds(316, 23, 26, 26);
    offVelocityIcon->setBounds(316, 23, 26, 26);
    strumTimeSlider->setBounds(343, 23, 60, 26);
    offVelocitySlider->setBounds(343, 23, 60, 26);
    chordRootBox->setBounds(673, 23, 60, 26);
    vibratoRangeIcon->setBounds(770, 23, 26, 26);
    vibratoRangeSlider->setBounds(796, 23, 60, 26);
    chordTypeBox->setBounds(743, 23, 120, 26);
    vibratoRateBox->setBounds(867, 23, 60, 26);
    chordPosBox->setBounds(873, 23, 60, 26);
    bendIcon->setBounds(937, 23, 26, 26);
    bendTypeBox->setBounds(964, 23, 120, 26);
    bendEditorButton->setBounds(1087, 23, 26, 26);
    measuresIcon->setBounds(48, h - 80, 30, 26);
    measuresBox->setBounds(48, measuresIcon->getY(), 30, 26);
    exportButton->setBounds(123, b, 26, 26);
    fileButton->setBounds(159, b, 26, 26);
    editButton->setBounds(195, b, 26, 26);
    // Buttons are 26 pixels wide with 3 between them: the sixth starts at 242 + 29 * 5 = 387 and
    // ends at 413, short of the divider at 423. A seventh would run over it.
    for (std::size_t i = 0; i < toolButtons.size(); ++i)
        toolButtons[i]->setBounds(242 + 29 * static_cast<int>(i), b, 26, 26);
    feedbackButton->setBounds(434, b, 26, 26);
    metronomeButton->setBounds(470, b, 26, 26);
    insertVelocityIcon->setBounds(506, b, 26, 26);
    insertVelocitySlider->setBounds(533, b, 60, 26);
    fixVelocityButton->setBounds(594, b, 26, 26);
    diceButton->setBounds(641, b, 26, 26);
    legatoButton->setBounds(677, b, 26, 26);
    restrictButton->setBounds(713, b, 26, 26);
    prevRiffButton->setBounds(760, b, 26, 26);
    playButton->setBounds(796, b, 26, 26);
    nextRiffButton->setBounds(832, b, 26, 26);
    syncButton->setBounds(868, b, 26, 26);
    tempoIcon->setBounds(915, b, 26, 26);
    hostBpmLabel->setBounds(942, b, 60, 26);
    // The tempo slider and the host tempo label occupy the same spot, as do the two signature
    // boxes and the two quantize boxes; syncChanged shows one of each pair.
    riffBpmSlider->setBounds(hostBpmLabel->getBounds());
    globalTimeSigBox->setBounds(1005, b, 60, 26);
    riffTimeSigBox->setBounds(globalTimeSigBox->getBounds());
    globalQuantizeBox->setBounds(1068, b, 60, 26);
    riffQuantizeBox->setBounds(globalQuantizeBox->getBounds());
}

// --- Showing the riff ------------------------------------------------------------------------

void NXRiffPanelV2::riffChanged()
{
    // The grid must take its fresh copy first, because everything below reads that copy. This also
    // drops the selection.
    riffMap->riffChanged();
    const NXRiff& r = riffMap->riff();
    riffNameLabel->setText(juce::String(r.name), juce::dontSendNotification);
    // A measure count outside 1 to maxMeasures has no item, and id 0 leaves the box empty.
    measuresBox->setSelectedId(r.measures >= 1 && r.measures <= NXRiffer::maxMeasures ? r.measures : 0,
                               juce::dontSendNotification);
    {
        // The value set again is the riffer's current signature, not the riff's own field, so
        // showing a riff does not by itself move the riffer to that riff's signature. The braces
        // let go of the lock before the controls are updated.
        const auto edit = paramList->lockForEditing();
        riffer.setTimeSignature(riffer.timeSignature);
    }
    riffBpmSlider->setValue(juce::jlimit(minimumTempo, maximumTempo, static_cast<int>(r.tempo)),
                            juce::dontSendNotification);
    // These boxes are filled without notification; otherwise showing a riff would count as the
    // user changing it and could even raise the duration question.
    selectIndex(*riffTimeSigBox, r.timeSignature);
    selectIndex(*riffQuantizeBox, r.quantize);
    riffViewer->fitGridToRiff();
    riffViewer->repaint();
}

void NXRiffPanelV2::refitGrid()
{
    // The smaller brother of riffChanged, for when the step grid changed but the name, tempo and
    // box values did not. The fresh copy comes first so that the width is fitted to it.
    riffMap->riffChanged();
    riffViewer->fitGridToRiff();
}

// Called for each change message from the grid, and after changes that affect what the strip
// shows. It works out the kind of the first selected note, shows the controls for that kind,
// places the two movable boxes, lights the tool button and then fills in values. Nothing in it
// writes to the riff.
void NXRiffPanelV2::checkMapStatus()
{
    const NXRiffNote* first = riffMap->firstSelectedNote();
    // A copy with default values stands in when nothing is selected, so the tests below need no
    // null checks. It also stays intact if the grid's notes move.
    const NXRiffNote f = first != nullptr ? *first : NXRiffNote {};
    const bool has = first != nullptr;
    const bool stringNote = has && f.kind == NXRiffNote::StringNote;
    const bool chordEntry = has && f.kind == NXRiffNote::ChordEntry;
    const bool fxNote = has && f.kind == NXRiffNote::FxNote;
    // A string note that starts under a chord track entry is covered by that chord. It then shows
    // just pitch and legato; velocity, off velocity, articulation, vibrato, bend and duration stay
    // hidden.
    const bool covered = stringNote && riffMap->riff().noteCovering(NXRiff::chordRow, f.begin) != nullptr;
    const bool uncovered = stringNote && !covered;

    // The riff's name and the note controls use the same strip at the top, so the name gives way
    // as soon as a note is selected.
    riffNameLabel->setVisible(!has);
    pitchIcon->setVisible(stringNote || chordEntry);
    pitchBox->setVisible(stringNote);
    directionBox->setVisible(chordEntry);
    for (juce::Component* c : std::initializer_list<juce::Component*> { velocityIcon.get(), velocitySlider.get() })
        c->setVisible(has && !covered);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { offVelocityIcon.get(), offVelocitySlider.get() })
        c->setVisible(uncovered);
    for (juce::Component* c : std::initializer_list<juce::Component*> { strumTimeIcon.get(), strumTimeSlider.get() })
        c->setVisible(chordEntry);
    articulationBox->setVisible(chordEntry || uncovered);
    // FX notes keep their effect number in the articulation field, which is why this box and
    // articulationBox write the same attribute.
    fxBox->setVisible(fxNote);
    legatoBox->setVisible(stringNote || chordEntry);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { chordRootBox.get(), chordTypeBox.get(), chordPosBox.get() })
        c->setVisible(chordEntry);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             vibratoRangeIcon.get(), vibratoRangeSlider.get(), vibratoRateBox.get(), bendIcon.get(), bendTypeBox.get(),
             bendEditorButton.get(), durationIcon.get(), durationSlider.get() })
        c->setVisible(uncovered);

    // Each box sits 10 pixels after its left neighbour. For a string note the duration slider ends
    // at 500, so articulation starts at 510 and legato at 510 + 120 + 10 = 640. For a chord, strum
    // time ends at 403, giving 413 and 543. A covered note has no velocity controls, so legato
    // moves into their place at 219.
    articulationBox->setBounds(stringNote ? 510 : 413, 23, 120, 26);
    legatoBox->setBounds(covered ? 219 : stringNote ? 640 : 543, 23, 120, 26);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { fixVelocityButton.get(), legatoButton.get(), restrictButton.get() })
        c->setEnabled(has);

    // The loop starts at 1 because the first button is the fallback: it lights up for its own tool
    // and for the tools without a button. The button's notification is suppressed, so lighting it
    // does not choose the tool again.
    const int tool = riffMap->getCurrentTool();
    int lit = 0;
    for (std::size_t k = 1; k < toolOfButton.size(); ++k)
        if (toolOfButton[k] == tool)
            lit = static_cast<int>(k);
    toolButtons[static_cast<std::size_t>(lit)]->setToggleState(true, juce::dontSendNotification);
    riffNameLabel->setText(juce::String(riffMap->riff().name), juce::dontSendNotification);
    // With no selection the note controls are hidden, so their old values can stay until a note is
    // selected.
    if (!has)
        return;

    // Every value from here on is set without notification. A notification would come back through
    // the change handlers as an edit and write the first note's values to the selection.
    velocitySlider->setValue(f.velocity, juce::dontSendNotification);
    if (stringNote)
    {
        offVelocitySlider->setValue(f.offVelocity, juce::dontSendNotification);
        selectIndex(*articulationBox, f.articulation);
        selectIndex(*legatoBox, f.legato);
        vibratoRangeSlider->setValue(f.vibratoPercentage, juce::dontSendNotification);
        selectIndex(*vibratoRateBox, f.vibratoType);
        selectIndex(*bendTypeBox, f.bendType);
        durationSlider->setValue(f.durationPercentage, juce::dontSendNotification);
        // An open bend editor follows the selection: it takes over the curve and type of the
        // string note that is now first.
        if (bendMap != nullptr)
        {
            bendMap->setCurve(f.bendPoints, f.bendType);
            bendMap->repaint();
        }
        // The row indexes openStrings, so it is held within the array.
        const int row = juce::jlimit(0, NXRiffer::maxStrings - 1, static_cast<int>(f.row));
        // Each fret's item is named after the note it sounds on this string, open string plus
        // fret: if the open string is note 40, item 5 is named for note 45. The text is cut before
        // any bracket. This must come before the selection below, since a JUCE box does not
        // refresh its shown text when an item is renamed.
        for (int j = 0; j <= 22; ++j)
            pitchBox->changeItemText(j + 1, juce::String(NXUtility::getNoteName(riffer.openStrings[row] + j))
                                                .upToFirstOccurrenceOf("(", false, false));
        selectIndex(*pitchBox, f.fret);
    }
    else if (chordEntry)
    {
        selectIndex(*directionBox, f.strumDown ? 0 : 1);
        strumTimeSlider->setValue(f.strumTime, juce::dontSendNotification);
        selectIndex(*articulationBox, f.articulation);
        selectIndex(*legatoBox, f.legato);
        selectIndex(*chordRootBox, f.chordRoot);
        selectIndex(*chordTypeBox, f.chordType);
        selectIndex(*chordPosBox, f.chordPos);
    }
    else
        fxBox->setSelectedId(f.articulation + 1, juce::dontSendNotification);
}

void NXRiffPanelV2::syncChanged()
{
    // With sync on, the page shows the host's tempo and the global signature and quantize
    // parameters; with it off, the riff's own three values. The button's state is the source, so
    // this must run after the button has changed.
    const bool on = syncButton->getToggleState();
    for (juce::Component* c : std::initializer_list<juce::Component*> { hostBpmLabel.get(), globalTimeSigBox.get(),
                                                                        globalQuantizeBox.get() })
        c->setVisible(on);
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { riffBpmSlider.get(), riffTimeSigBox.get(), riffQuantizeBox.get() })
        c->setVisible(!on);
}

// --- Input -----------------------------------------------------------------------------------

void NXRiffPanelV2::mouseDown(const juce::MouseEvent&)
{
    // A press on the page beside its controls clears the selection, which brings the riff's name
    // back in place of the note controls.
    riffMap->selectNotes({});
}

bool NXRiffPanelV2::keyPressed(const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    const int code = key.getKeyCode();
    // The key code is made upper case so that a shortcut works whichever case the platform
    // reports.
    const auto letter = juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(code));
    // Command is the control key on Windows and Linux. The letters with command are tested first,
    // and play and fix velocity go through triggerClick, so they take the same path as a mouse
    // click. The page reports each key as handled, including those it does nothing with.
    if (m.isCommandDown() && letter == 'O')
        fileOperation(loadOperation);
    else if (m.isCommandDown() && letter == 'S')
        fileOperation(m.isShiftDown() ? saveAsOperation : saveOperation);
    else if (code == juce::KeyPress::spaceKey)
        playButton->triggerClick();
    else if (m.isShiftDown() && letter == 'V')
        fixVelocityButton->triggerClick();
    return true;
}

void NXRiffPanelV2::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == riffMap)
        return checkMapStatus();
    // The browser named a file: the reload command loads it, over unsaved edits only when the user
    // says so (the load also ends their undo history); "No" forgets the choice.
    // Load asked already when it opened the browser: the question comes again only for edits made since.
    if (riffLoadWindow != nullptr && source == static_cast<juce::ChangeBroadcaster*>(riffLoadWindow.get()))
    {
        // loadRiff noted the riff's version when the user agreed to lose the edits. If that was
        // version 7 and it is still 7, the load goes ahead without a second question; any other
        // version asks again. An empty note equals no version. The note is cleared either way, so
        // one agreement serves one load.
        const bool agreed = unsavedDropAgreedAt == riffer.riffVersionNow();
        unsavedDropAgreedAt.reset();
        if (agreed)
            return queueCommand(RiffCommands::reloadRiffCommand);
        return unlessUnsavedRefused([this] { queueCommand(RiffCommands::reloadRiffCommand); },
                                    [this] { paramList->requestedRiff.reset(); });
    }
    // The save dialog speaks only after a save.
    if (riffSaveWindow != nullptr && source == static_cast<juce::ChangeBroadcaster*>(riffSaveWindow.get()))
        return riffSaved(1, this);
    // juce::Button is not a ChangeBroadcaster itself, so the cast crosses from one base of the
    // state button to the other to compare it with the sender.
    for (juce::Button* b : std::initializer_list<juce::Button*> { playButton.get(), syncButton.get(),
                                                                  feedbackButton.get(), metronomeButton.get() })
        if (source == dynamic_cast<juce::ChangeBroadcaster*>(b))
            return buttonClicked(b);
    for (FXComboBox* box : std::initializer_list<FXComboBox*> { globalTimeSigBox.get(), globalQuantizeBox.get() })
        if (source == static_cast<juce::ChangeBroadcaster*>(box))
        {
            // The box shows its parameter as it is now (a later change may have overtaken the
            // message): a value from elsewhere never asks the user anything.
            box->setNeedsUpdate(false);
            // The box now matches its parameter, so comboBoxChanged finds no difference: it asks
            // nothing and sends nothing back to the host. A parameter value without an item leaves
            // index -1, and then it merely repaints.
            selectParameterItem(*box, paramList->getParameter(box->getParamId()));
            return comboBoxChanged(box);
        }
    if (source == static_cast<juce::ChangeBroadcaster*>(insertVelocitySlider.get()))
    {
        insertVelocitySlider->setNeedsUpdate(false);
        sliderValueChanged(insertVelocitySlider.get());
    }
}

void NXRiffPanelV2::buttonClicked(juce::Button* b)
{
    // The lock is held for the whole call, including what the branches call directly. Some of
    // those, such as restartClock, take it again, so it must allow a second lock from the same
    // thread.
    const auto edit = paramList->lockForEditing();
    if (b == bendEditorButton.get())
        return openBendEditor();
    // result_ is the menu item the user picked. The ids given to the menu are the operation
    // numbers, so it is passed on as it is; the edit button below works the same way with the
    // grid's edit operations.
    if (b == fileButton.get())
        return fileOperation(fileButton->result_);
    if (b == editButton.get())
        return riffMap->editOperation(editButton->result_);
    for (std::size_t k = 0; k < toolButtons.size(); ++k)
        if (b == toolButtons[k].get())
        {
            riffMap->chooseTool(toolOfButton[k]);
            return riffMap->checkEditToolState();
        }
    if (b == fixVelocityButton.get())
    {
        // The last argument asks for the absolute value, while the sliders and boxes pass false.
        // The velocity slider is updated silently afterwards, since a notification would apply the
        // value a second time in the non-absolute way.
        const int v = static_cast<int>(insertVelocitySlider->getValue());
        riffMap->setAttribute(NXRiffMapV2::velocityAttr, v, true);
        riffMap->repaint();
        velocitySlider->setValue(v, juce::dontSendNotification);
        return riffMap->markModified();
    }
    if (b == syncButton.get() || b == feedbackButton.get() || b == metronomeButton.get())
    {
        auto* control = static_cast<FXStateButton*>(b);
        // The pending update is cleared before the parameter is written, because the button
        // already shows the state being sent.
        control->setNeedsUpdate(false);
        extAPI->setParameterFromGUI(control->getParamId(), b->getToggleState() ? 1.0f : 0.0f);
        if (b == syncButton.get())
        {
            syncChanged();
            riffViewer->repaint();
        }
        return;
    }
    if (b == diceButton.get())
        return openDicePanel();
    if (b == legatoButton.get())
        return riffMap->editOperation(NXRiffMapV2::legatoOp);
    if (b == restrictButton.get())
        return riffMap->editOperation(NXRiffMapV2::restrictOp);
    if (b == playButton.get())
    {
        // A toggle that follows its parameter (the host, the audio side) sends nothing back.
        if (playButton->needsUpdate())
            return playButton->setNeedsUpdate(false);
        // The toggle has already flipped when the click arrives, so its new state says whether to
        // start or stop. Playing is changed by a queued command, not by writing the parameter
        // here.
        return queueCommand(playButton->getToggleState() ? RiffCommands::riffOnCommand : RiffCommands::riffOffCommand);
    }
    if (b == prevRiffButton.get() || b == nextRiffButton.get())
    {
        // The command is copied into the callback, because the answer to the unsaved question may
        // come after this function has returned and b is gone.
        const int command =
            b == prevRiffButton.get() ? RiffCommands::previousRiffCommand : RiffCommands::nextRiffCommand;
        unlessUnsavedRefused([this, command] { queueCommand(command); });
    }
}

void NXRiffPanelV2::sliderValueChanged(juce::Slider* s)
{
    const auto edit = paramList->lockForEditing();
    const double v = s->getValue();
    // Sliders move continuously and are cut to whole numbers here, so 64.9 is stored as 64.
    const int whole = static_cast<int>(v);
    if (s == insertVelocitySlider.get())
    {
        if (ParameterGesture::passesOn(*extAPI, *insertVelocitySlider))
            extAPI->setParameterFromGUI(id::riffInsertVelocity, static_cast<float>(v));
        return;
    }
    if (s == riffBpmSlider.get())
    {
        const int tempo = juce::jlimit(minimumTempo, maximumTempo, whole);
        // Passing false means a tempo change adds no undo step and does not mark the riff unsaved.
        // The clock is restarted after the riff carries the new tempo.
        riffMap->changeRiff([tempo](NXRiff& r) { r.tempo = tempo; }, false);
        return restartClock();
    }
    if (s == velocitySlider.get())
    {
        riffMap->setAttribute(NXRiffMapV2::velocityAttr, whole, false);
        return riffMap->repaint();
    }
    // These sliders differ only in the attribute they write. Each value during a drag goes to the
    // grid at once, but the undo step waits for sliderDragEnded.
    const std::pair<juce::Slider*, int> relative[] = { { offVelocitySlider.get(), NXRiffMapV2::offVelocityAttr },
                                                       { strumTimeSlider.get(), NXRiffMapV2::strumTimeAttr },
                                                       { vibratoRangeSlider.get(), NXRiffMapV2::vibratoRangeAttr },
                                                       { durationSlider.get(), NXRiffMapV2::durationAttr } };
    for (const auto& [slider, code] : relative)
        if (s == slider)
            return riffMap->setAttribute(code, whole, false);
}

void NXRiffPanelV2::sliderDragStarted(juce::Slider* s)
{
    ParameterGesture::begin(*extAPI, dynamic_cast<NXAutomationControl*>(s));
}

void NXRiffPanelV2::sliderDragEnded(juce::Slider* s)
{
    ParameterGesture::end(*extAPI, dynamic_cast<NXAutomationControl*>(s));
    // One undo step for the whole drag, however many values it passed through.
    riffMap->markModified();
}

void NXRiffPanelV2::comboBoxChanged(juce::ComboBox* c)
{
    const auto edit = paramList->lockForEditing();
    // The index is -1 when the box is empty, and the index >= 0 tests below keep that from being
    // stored as a code.
    const int index = c->getSelectedItemIndex();
    if (c == riffTimeSigBox.get() && index >= 0)
    {
        // The order matters: the riff gets the signature, then the riffer, and only then is the
        // grid refitted, so the new width is worked out from the new signature.
        riffMap->changeRiff([index](NXRiff& r) { r.timeSignature = index; }, false);
        riffer.setTimeSignature(index);
        refitGrid();
    }
    else if (c == riffQuantizeBox.get() && index >= 0)
    {
        riffMap->changeRiff([index](NXRiff& r) { r.quantize = index; }, false);
        // When the riffer already runs at this level there is nothing to rescale, so the question
        // is skipped. Otherwise answer 0, the first choice, "Yes", keeps the note durations.
        // whileAlive ties the answer to the page, which may be closed before it comes.
        if (index == riffer.quantize)
            changeQuantize(index, false);
        else
            NXPrompter::get().ask(
                {}, durationQuestion, { "Yes", "No" },
                NXPrompter::whileAlive(this, [this, index](int answer) { changeQuantize(index, answer == 0); }));
    }
    else if ((c == globalTimeSigBox.get() || c == globalQuantizeBox.get()) && index >= 0)
    {
        const bool quantizeBox = c == globalQuantizeBox.get();
        const int paramId = quantizeBox ? id::riffQuantize : id::riffTimeSig;
        // Tells a pick by the user from a box that was merely brought up to date. Only a real
        // difference asks the question, and only then does finish write the parameter.
        const bool differs = index != static_cast<int>(paramList->getParameter(paramId));
        auto finish = [this, paramId, index, differs]
        {
            if (differs)
                extAPI->setParameterFromGUI(paramId, static_cast<float>(index));
            checkMapStatus();
            riffViewer->repaint();
        };
        if (quantizeBox && differs)
            return NXPrompter::get().ask({}, durationQuestion, { "Yes", "No" },
                                         NXPrompter::whileAlive(this,
                                                                [this, index, finish](int answer)
                                                                {
                                                                    // The handler's own lock is gone by the time the
                                                                    // answer arrives, so it is taken again. The notes
                                                                    // are rescaled before finish sets the parameter,
                                                                    // because the rescale works from the riffer's grid
                                                                    // as it was. "No" still changes the level and leaves
                                                                    // the notes as they are.
                                                                    const auto edit = paramList->lockForEditing();
                                                                    if (answer == 0)
                                                                        riffMap->rescaleToQuantize(index);
                                                                    finish();
                                                                }));
        if (!quantizeBox && differs)
            refitGrid();
        finish();
    }
    else if (c == measuresBox.get() && c->getSelectedId() > 0)
    {
        const int measures = c->getSelectedId();
        // Unlike signature, quantize and tempo, a new measure count is passed as modified: it can
        // be undone and marks the riff unsaved.
        riffMap->changeRiff([measures](NXRiff& r) { r.measures = measures; }, true);
        riffer.setTimeSignature(riffer.timeSignature);
        refitGrid();
    }
    else if (c == bendTypeBox.get() && index >= 0)
    {
        // The attribute is written first and the note looked up afterwards, so an open bend editor
        // shows the curve as it stands after the type change.
        riffMap->setAttribute(NXRiffMapV2::bendTypeAttr, index, false);
        if (bendMap != nullptr)
            if (const NXRiffNote* f = riffMap->firstSelectedNote())
            {
                bendMap->setCurve(f->bendPoints, f->bendType);
                bendMap->repaint();
            }
        riffMap->markModified();
    }
    else if (index >= 0)
    {
        // The item index is the attribute's value, so choosing the sixth pitch item writes fret 5.
        // Each choice is a finished edit and gets its own undo step at once, unlike a slider drag.
        const std::pair<juce::ComboBox*, int> boxes[] = { { pitchBox.get(), NXRiffMapV2::fretAttr },
                                                          { directionBox.get(), NXRiffMapV2::strumDirectionAttr },
                                                          { articulationBox.get(), NXRiffMapV2::articulationAttr },
                                                          { fxBox.get(), NXRiffMapV2::articulationAttr },
                                                          { legatoBox.get(), NXRiffMapV2::legatoAttr },
                                                          { chordRootBox.get(), NXRiffMapV2::chordRootAttr },
                                                          { chordTypeBox.get(), NXRiffMapV2::chordTypeAttr },
                                                          { chordPosBox.get(), NXRiffMapV2::chordPositionAttr },
                                                          { vibratoRateBox.get(), NXRiffMapV2::vibratoTypeAttr } };
        for (const auto& [box, code] : boxes)
            if (c == box)
            {
                riffMap->setAttribute(code, index, false);
                riffMap->markModified();
                break;
            }
    }
    riffViewer->repaint();
}

// --- The riffer's timing ---------------------------------------------------------------------

bool NXRiffPanelV2::synced() const
{
    return syncButton->getToggleState();
}

void NXRiffPanelV2::showHostTempo()
{
    // The fraction is cut, not rounded: a host at 127.9 shows 127.
    hostBpmLabel->setText(juce::String(static_cast<int>(hostTempo())), juce::dontSendNotification);
}

double NXRiffPanelV2::hostTempo() const
{
    // A tempo of zero or less means the host has given none, and 120 is used instead, so callers
    // can count on a positive tempo.
    const double tempo = paramList->timing.tempo;
    return tempo > 0.0 ? tempo : 120.0;
}

void NXRiffPanelV2::restartClock()
{
    const auto edit = paramList->lockForEditing();
    paramList->applyRiffClock();
}

void NXRiffPanelV2::changeQuantize(int level, bool rescale)
{
    // The answer to the duration question comes after comboBoxChanged has let go of the lock, and
    // the rescale reads the riffer's grid, which a host's restore may be writing.
    const auto edit = paramList->lockForEditing();
    // The rescale must come before setQuantize: it converts from the riffer's present grid, which
    // the next call replaces. The riff's own quantize field is not touched here; comboBoxChanged
    // has already set it.
    if (rescale)
        riffMap->rescaleToQuantize(level);
    riffer.setQuantize(level);
    restartClock();
    riffViewer->repaint();
}

void NXRiffPanelV2::riffSaved(int result, NXRiffPanelV2* page)
{
    // A result below 1 means nothing was saved. The page is a parameter because the function is
    // static.
    if (result < 1 || page == nullptr)
        return;
    page->riffChanged();
    // While synced, the signature and quantize come from the global parameters, so the saved
    // riff's own values must not be pushed to the riffer.
    if (page->synced())
        return;
    // Read after riffChanged, so this is the fresh copy and not the riff from before the save.
    const NXRiff& r = page->riffMap->riff();
    {
        const auto edit = page->paramList->lockForEditing();
        page->riffer.setTimeSignature(r.timeSignature);
        page->riffer.setQuantize(r.quantize);
    }
    page->restartClock();
}

// --- Commands and pop-ups --------------------------------------------------------------------

void NXRiffPanelV2::queueCommand(int code)
{
    // Without a controller there is no queue, and the command is dropped silently.
    if (controller == nullptr)
        return;
    NXCtrlMsg msg;
    msg.type = code;
    controller->queueCommand(msg);
}

void NXRiffPanelV2::unlessUnsavedRefused(std::function<void()> next, std::function<void()> refused)
{
    // A saved riff runs next at once, before this function returns; an unsaved one runs it later,
    // from the answer. Callers must therefore be correct both ways and capture what they need by
    // value. refused is optional and is tested before it is called.
    if (riffMap->riff().saved)
        return next();
    NXPrompter::get().ask({}, unsavedQuestion, { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [next, refused](int answer)
                                                 {
                                                     if (answer == 0)
                                                         next();
                                                     else if (refused)
                                                         refused();
                                                 }));
}

void NXRiffPanelV2::presentPopup(juce::Component& popup, juce::Point<int> offset)
{
    // A window already on the desktop is only moved and raised. The offset is from the page's
    // corner on the screen: a page at (100, 200) and an offset of (50, 60) put the window at (150,
    // 260). It comes to the front without taking the keyboard focus.
    if (!popup.isOnDesktop())
        putOnDesktop(popup, riffPopupStyle);
    popup.setTopLeftPosition(getScreenPosition() + offset);
    popup.setVisible(true);
    popup.toFront(false);
}

void NXRiffPanelV2::openBendEditor()
{
    // Each press closes an editor that is still open and builds a new one for the note selected
    // now. With no string note selected, the old one is gone and none replaces it.
    bendMap.reset();
    // A press that arrives before the grid's change message may find no note: nothing to edit.
    const NXRiffNote* f = riffMap->firstSelectedNote();
    if (f == nullptr || f->kind != NXRiffNote::StringNote)
        return;
    bendMap = std::make_unique<NXBendMap>(&bendMap, f->bendPoints, f->bendType);
    bendMap->onChange = [this](const std::vector<NXBendPoint>& points)
    {
        // Called while the curve is being changed: the grid's copy follows at once and is handed
        // over, but no undo step is made here.
        riffMap->setBendPoints(points);
        riffMap->repaint();
    };
    // A drag of the curve is one edit: the riff is marked unsaved and one undo step brings it back.
    bendMap->onEditEnd = [this] { riffMap->markModified(); };
    bendMap->setAlwaysOnTop(paramList->dialogsOnTop);
    presentPopup(*bendMap, bendOffset);
}

void NXRiffPanelV2::openDicePanel()
{
    // The panel deletes itself (later, from the message loop) when closed: then the next press makes a new one.
    if (dicePanel == nullptr)
    {
        dicePanel = std::make_unique<NXRiffDicePanelV2>(&dicePanel, extAPI, paramList, &riffer, this, controller);
        dicePanel->setAlwaysOnTop(paramList->dialogsOnTop);
    }
    presentPopup(*dicePanel, diceOffset);
}

void NXRiffPanelV2::showError(const juce::String& message)
{
    NXPrompter::get().tell({}, message, [] {});
}

// --- File commands ---------------------------------------------------------------------------

void NXRiffPanelV2::fileOperation(int operation)
{
    switch (operation)
    {
    case loadOperation:
        return loadRiff();
    case saveOperation:
        return saveRiff();
    case saveAsOperation:
        return saveRiffAs();
    case importMidiOperation:
        return importMidi();
    case exportMidiOperation:
        return exportMidi();
    // Any other number does nothing, such as 0, which a JUCE menu gives when it is closed without
    // a choice.
    default:
        return;
    }
}

void NXRiffPanelV2::loadRiff()
{
    // Noted before the question, because the callback has to know whether the user really agreed
    // to drop edits. For a saved riff no agreement is stored, so edits made while the browser is
    // open are asked about when a file is chosen.
    const bool unsaved = !riffMap->riff().saved;
    unlessUnsavedRefused(
        [this, unsaved]
        {
            if (unsaved)
                unsavedDropAgreedAt = riffer.riffVersionNow();
            riffLoadWindow->present(paramList->dialogsOnTop);
        });
}

bool NXRiffPanelV2::hasSavablePlace(const NXRiff& riff)
{
    const juce::String folder(riff.folder);
    // The name has to be a plain file name and the folder a full path, otherwise the riff is not
    // written from its stored place. The cheap tests come first and the folder's parts are checked
    // last.
    if (!NXSafeFile::isPlainFileName(juce::String(riff.plainName())) || folder.isEmpty() ||
        !juce::File::isAbsolutePath(folder))
        return false;
    // The folder is split at both kinds of slash and whole parts are compared: "/riffs/../other"
    // is refused, while "/riffs/my..takes" is accepted.
    for (const auto& part : juce::StringArray::fromTokens(folder, "/\\", {}))
        if (part == "..")
            return false;
    return true;
}

void NXRiffPanelV2::saveRiff()
{
    const NXRiff current = riffMap->riff();
    // A riff that names no folder, or a folder or name that leaves it, is saved as a new file.
    if (!hasSavablePlace(current))
        return saveRiffAs();
    // Another riff's file of that name (a library riff, or one written since a session kept this
    // riff) is replaced only when the user says so.
    if (current.ownsFile || !riffFileOf(current).exists())
        return writeRiff();
    NXPrompter::get().ask("Warning", PresetSaveDialog::replaceText, { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [this](int answer)
                                                 {
                                                     if (answer == 0)
                                                         writeRiff();
                                                 }));
}

juce::File NXRiffPanelV2::riffFileOf(const NXRiff& riff)
{
    // For example, folder "/riffs" and plain name "Intro" give "/riffs/Intro.griff". juce::File
    // expects a full path, which hasSavablePlace has checked before saveRiff gets here.
    return juce::File(riff.folder).getChildFile(riff.plainName() + ".griff");
}

void NXRiffPanelV2::writeRiff()
{
    // Read again here and not passed in by saveRiff, so edits made while the replace question was
    // open are saved too.
    const NXRiff current = riffMap->riff();
    // The riff counts as saved only once its file is written: a failed write keeps its "*".
    NXRiff written = current;
    // The save works on its own copy, so whatever it changes there does not reach the grid if the
    // write fails.
    if (!QOMParameterList::saveRiff(written))
        return showError("The riff could not be saved to \"" + riffFileOf(current).getFullPathName() +
                         "\". Check that the folder exists and can be written.");
    // The saved mark goes into the grid's copy without an undo step, as saving is not an edit.
    // ownsFile makes the next save of this riff skip the replace question.
    riffMap->changeRiff(
        [](NXRiff& r)
        {
            r.setSaveState(true);
            r.ownsFile = true;
        },
        false);
    riffNameLabel->setText(juce::String(riffMap->riff().name), juce::dontSendNotification);
}

int NXRiffPanelV2::saveAsTempo() const
{
    // The tempo the user hears: the host's while synced, otherwise the riff's own. It is held to
    // the slider's range, so a host tempo beyond the maximum is offered as the maximum.
    const int tempo = synced() ? static_cast<int>(hostTempo()) : static_cast<int>(riffMap->riff().tempo);
    return juce::jlimit(minimumTempo, maximumTempo, tempo);
}

void NXRiffPanelV2::saveRiffAs()
{
    // An earlier dialog still open is taken off the desktop before its replacement below destroys
    // it, so there is one save dialog at a time.
    if (riffSaveWindow != nullptr)
        riffSaveWindow->removeFromDesktop();
    const NXRiff current = riffMap->riff();
    // The dialog gets the signature and quantize the riffer is running with, not the riff's stored
    // fields, which can differ while synced.
    riffSaveWindow = std::make_unique<NXRiffSaveWindowV1>(this, paramList, &current, riffer.timeSignature,
                                                          riffer.quantize, saveAsTempo());
    auto& dialog = *riffSaveWindow;
    putOnDesktop(dialog, riffPopupStyle);
    dialog.setAlwaysOnTop(true);
    // JUCE may report no primary display; the dialog then keeps its default position.
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        dialog.setCentrePosition(main->userArea.getCentre());
    dialog.setVisible(true);
    // Unlike the other pop-ups, this dialog takes the keyboard focus.
    dialog.toFront(true);
}

void NXRiffPanelV2::importMidi()
{
    NXPrompter::FileRequest request;
    request.title = "Import Midi";
    request.patterns = midiPatterns;
    auto import = [this](juce::File file)
    {
        // An empty file means the user cancelled. Playing is tested when the answer arrives, not
        // when the chooser opened; the grid's import also refuses while playing, and the message
        // below would then wrongly blame the file.
        if (file == juce::File() || riffer.on)
            return;
        // Imports from the first measure into the string rows, not the chord track.
        if (!riffMap->importMidi(file, 0, false))
            return showError("\"" + file.getFileName() + "\" could not be read as a MIDI file; the riff is unchanged.");
        riffMap->repaint();
    };
    NXPrompter::get().chooseFile(request, NXPrompter::whileAlive(this, std::move(import)));
}

void NXRiffPanelV2::exportMidi()
{
    // The riffer writes the MIDI file first and the user then chooses where it goes. An empty path
    // means that writing failed.
    const juce::String path(riffer.generateFile());
    if (path.isEmpty())
        return showError("The riff could not be written as a MIDI file.");
    const juce::File temporary(path);
    NXPrompter::FileRequest request;
    request.title = "Export Midi";
    request.start = temporary;
    request.patterns = midiPatterns;
    request.saving = true;
    request.warnOverwrite = true;
    // The temporary file's path is captured by value, since the answer comes after this function
    // has returned.
    NXPrompter::get().chooseFile(request, NXPrompter::whileAlive(this, [this, temporary](juce::File destination)
                                                                 { exportTo(temporary, destination); }));
}

void NXRiffPanelV2::exportTo(const juce::File& temporary, const juce::File& destination)
{
    // Nothing to do when the user cancelled, when the chosen file is the temporary one itself, or
    // when the temporary file has gone in the meantime.
    if (destination == juce::File() || destination == temporary || !temporary.existsAsFile())
        return;
    juce::MemoryBlock data;
    // The whole file is read before the destination is touched, so a failed read leaves an
    // existing file there as it was.
    if (!temporary.loadFileAsData(data))
        return showError("The MIDI file could not be read from \"" + temporary.getFullPathName() + "\".");
    const auto result = NXSafeFile::replaceWithData(destination, data.getData(), data.getSize());
    if (result.failed())
        showError("The MIDI file could not be exported: " + result.getErrorMessage());
}
