/*
 * Builds the windows that load and save chord banks and strum patterns, and turns their change
 * messages into updates of the strum page. A browser body sets up its columns in its constructor
 * and hands a picked file on in loadPreset(); a save dialog fills its fields from the current
 * record and writes them out in savePreset(). A picked bank is loaded at once through the
 * parameter list, while a picked pattern only changes the slot's record until a queued command has
 * it read. KRStrumFileWindows owns the four windows, listens to them and finds in handleChange()
 * which one sent the message by comparing pointers.
 */
#include "gui/pages/strum/KRStrumFileWindows.h"
#include "base/KRLocalPluginController.h"
#include "gui/pages/strum/KRStrumPanelV1.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXChordMap.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPrompter.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "gui/toolkit/NXTableListBoxV1.h"
#include "music/NXConstants.h"
#include "music/NXSequencer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"
#include <BinaryData.h>
#include <algorithm>
#include <initializer_list>

namespace
{
// Linear search for an exact, case-sensitive match; the first hit wins. Text that is not in the
// table gives the caller's own fallback, so each caller decides what an unknown name turns into.
template <std::size_t N> int indexIn(const std::array<const char*, N>& table, const juce::String& text, int none)
{
    for (size_t i = 0; i < N; ++i)
        if (text == table[i])
            return static_cast<int>(i);
    return none;
}

// The listener may be null: the save dialogs pass null because they read the selection only when
// saving. The look-and-feel is a shared default that the box merely points to.
std::unique_ptr<NXSimpleComboBox> whiteBox(juce::ComboBox::Listener* listener, const char* data, int size)
{
    auto box = std::make_unique<NXSimpleComboBox>(listener, data, size);
    box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    return box;
}

// "/a/b/Song.chords" gives "/a/b", without the closing slash. A path without any slash comes back
// whole.
juce::String folderOf(const juce::String& path)
{
    return path.upToLastOccurrenceOf("/", false, false);
}

// Cuts at the last slash and then at the last dot, so "/a/b/My.Song.chords" gives "My.Song" and
// dots inside the name survive. A name without a dot is kept as it is.
juce::String nameOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false).upToLastOccurrenceOf(".", false, false);
}

/** The name field shows the record's name, stars dropped, unless it already equals it ignoring case. */
void takeRecordName(FXLabelWhite& field, const juce::String& recordName)
{
    // The comparison uses the record's name with its stars still in it, so a field showing "Riff"
    // is set again for a record named "*Riff", with the same result.
    if (!field.getText().equalsIgnoreCase(recordName))
        field.setText(recordName.removeCharacters("*"), juce::dontSendNotification);
}
} // namespace

// --- Chord-bank browser body -------------------------------------------------------------------

ChordPresetContent::ChordPresetContent(juce::Component* owner, QOMParameterList* list)
    : PresetContent(owner, list, PresetChord, *list->chordBankManager)
{
    // The base class was constructed from the dereferenced bank manager, so a parameter list
    // without one must not get as far as this constructor; showChordBrowser() tests for it first.
    furnish({ { "Name", PresetColumn::name, 130, 130, 0.23f },
              { "LMTime", PresetColumn::time, 120, 120, 0.18f },
              { "Author", PresetColumn::author, 100, 100, 0.18f },
              { "Rat", PresetColumn::rating, 85, 85, 0.15f },
              { "Key", PresetColumn::key, 20, 20, 0.06f, false, true },
              { "Cat", PresetColumn::category, 100, 100, 0.14f } },
            BinaryData::StrumDialogIcon_png, BinaryData::StrumDialogIcon_pngSize);
    setSize(820, 420);
    doFiltering();
}

// Rebuilds a bank record from the chosen row and loads it immediately. The result is true only
// when loadChords() reports success, so a file that cannot be loaded shows up here as false.
bool ChordPresetContent::loadPreset(const PresetInfo& info)
{
    NXChordFile record;
    record.folder = folderOf(info.path);
    record.name = info.name;
    record.author = info.author;
    // Categories and keys are stored as table positions. A category text that matches nothing
    // becomes 12 and an unknown key becomes 11, so an odd file still yields a complete record.
    record.category = indexIn(CATEGORIES, info.category, 12);
    record.key = indexIn(NOTE_NAMES, info.key, 11);
    return parameterList_->loadChords(record).wasOk();
}

// --- Pattern browser body ----------------------------------------------------------------------

PatternPresetContent::PatternPresetContent(juce::Component* owner, QOMParameterList* list)
    : PresetContent(owner, list, PresetPattern, *list->patternManager)
{
    // Made before setSize() below: that call runs resized(), which dereferences this box, and
    // boxFilters() hands it out as well.
    timeSignatureBox_ = makeFilterBox(TIME_SIGNATURES);
    furnish({ { "Name", PresetColumn::name, 130, 130, 0.18f },
              { "LMTime", PresetColumn::time, 120, 120, 0.15f },
              { "Author", PresetColumn::author, 100, 100, 0.1f },
              { "Rat", PresetColumn::rating, 85, 85, 0.1f },
              { "Quantize", PresetColumn::quantize, 60, 60, 0.1f },
              { "Signature", PresetColumn::timeSignature, 80, 80, 0.1f },
              { "BPM", PresetColumn::bpm, 40, 40, 0.1f },
              { "Cat", PresetColumn::category, 100, 100, 0.17f } },
            BinaryData::StrumDialogIcon_png, BinaryData::StrumDialogIcon_pngSize);
    setSize(1220, 420);
    doFiltering();
}

PatternPresetContent::~PatternPresetContent()
{
    timeSignatureBox_.reset();
}

void PatternPresetContent::paint(juce::Graphics& g)
{
    PresetContent::paint(g);
    paintBoxLabel(g, juce::translate("Signature"), *timeSignatureBox_);
}

// Lets the base lay out its shorter filter row first, inserts the time-signature box after the
// category box, pushes the search controls to the right and finally moves the whole row back to
// the centre. The base has to run first because every position here is taken from where it put
// categoryBox_.
void PatternPresetContent::resized()
{
    PresetContent::resized();
    // The time-signature filter sits right of the category filter; search moves along.
    const int s = labelWidth(juce::translate("Signature"));
    // The gap leaves room for the painted caption. With a caption 60 wide and the category box
    // ending at 300, the new box starts at 380 and ends at 480, and the search button starts at
    // 500.
    const int x = categoryBox_->getRight() + s + 20;
    timeSignatureBox_->setBounds(x, categoryBox_->getY(), 100, 26);
    searchButton_->setTopLeftPosition(timeSignatureBox_->getRight() + 20, categoryBox_->getY());
    searchLabel_->setTopLeftPosition(searchButton_->getRight() + 10, categoryBox_->getY());
    // The longer row stands centred like the shorter one: from the category's caption to the search field.
    const int left = categoryBox_->getX() - labelWidth(juce::translate("Cat")) - 10;
    // The distance that centres the row, counted from the left edge of the category caption. In a
    // body 1220 wide with a row from 200 to 900, the row is 700 wide and should start at 260, so
    // each component moves by 60.
    const int shift = (getWidth() - (searchLabel_->getRight() - left)) / 2 - left;
    for (juce::Component* c :
         { static_cast<juce::Component*>(categoryBox_.get()), static_cast<juce::Component*>(timeSignatureBox_.get()),
           static_cast<juce::Component*>(searchButton_.get()), static_cast<juce::Component*>(searchLabel_.get()) })
        c->setTopLeftPosition(c->getX() + shift, c->getY());
}

// Pairs each filter box with its column. The pointers are borrowed from this body's own members
// and are valid only while the body lives.
std::vector<PresetContent::BoxFilter> PatternPresetContent::boxFilters() const
{
    return { { categoryBox_.get(), PresetColumn::category }, { timeSignatureBox_.get(), PresetColumn::timeSignature } };
}

bool PatternPresetContent::loadPreset(const PresetInfo& info)
{
    // Only the slot's file changes here; the page has the audio thread's command read it.
    auto& list = *parameterList_;
    // The parameter is a float, so it is truncated and held within 0 to 7 before it serves as a
    // slot index.
    const int slot = juce::jlimit(0, 7, static_cast<int>(list.getParameter(QOMParamId::patternIndex)));
    // Works on a copy and publishes it whole. Fields not set below, such as the notes, keep their
    // old values until the queued command has read the file.
    auto record = list.patternCopy(slot);
    record.name = info.name;
    record.folder = folderOf(info.path);
    record.saved = true;
    list.publishPattern(slot, record);
    // Success here means that the slot points at the file. Nothing has been read yet, so a damaged
    // file cannot be reported through this result.
    return true;
}

// --- Browser window ----------------------------------------------------------------------------

KRStrumLoadWindow::KRStrumLoadWindow(juce::ChangeListener* listener, std::unique_ptr<PresetContent> body)
    : PresetBrowserWindow(listener)
{
    hold(std::move(body), 800, 400);
}

void KRStrumLoadWindow::present(bool onTop)
{
    // The order matters: the manager reads its folder again, the filter then runs over the fresh
    // list, and the tree is updated last from the filtered result.
    content->manager_.refreshContent();
    content->doFiltering();
    content->presetTree_.update(false);
    setAlwaysOnTop(onTop);
    // Without any display there is no primary one, and the window keeps the position it had.
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setCentrePosition(main->userArea.getCentre());
    // A browser is hidden rather than closed, so on later calls it is still on the desktop and
    // needs only to be made visible.
    if (!isOnDesktop())
        addToDesktop(getDesktopWindowStyleFlags());
    setVisible(true);
    toFront(true);
}

// --- Save dialogs ------------------------------------------------------------------------------

NXChordFileSaveWindowV1::NXChordFileSaveWindowV1(juce::ChangeListener* listener, QOMParameterList* list)
    : PresetSaveDialog(listener, list, PresetChord)
{
    takeRecordName(*nameLabel_, list->chordFile.name);
    setTitleIcon(BinaryData::StrumDialogIcon_png, BinaryData::StrumDialogIcon_pngSize);
    // Item ids are the table index plus one, because a JUCE combo box reserves id 0 for "nothing
    // selected": category 0 is item 1. The silent selection keeps setting up the dialog from
    // looking like a user's choice.
    categoryBox_->setSelectedId(list->chordFile.category + 1, juce::dontSendNotification);
    keyBox_ = whiteBox(nullptr, BinaryData::SaveDialogCombo100_png, BinaryData::SaveDialogCombo100_pngSize);
    for (size_t i = 0; i < NOTE_NAMES.size(); ++i)
        keyBox_->addItem(NOTE_NAMES[i], static_cast<int>(i) + 1);
    keyBox_->setSelectedId(list->chordFile.key + 1, juce::dontSendNotification);
    addAndMakeVisible(*keyBox_);
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    // Comes last because it runs resized(), which dereferences keyBox_.
    setSize(520, 306);
}

NXChordFileSaveWindowV1::~NXChordFileSaveWindowV1()
{
    keyBox_.reset();
    // Detaches the shared look-and-feel before the component goes, since JUCE expects no component
    // to hold on to one unexpectedly.
    setLookAndFeel(nullptr);
}

void NXChordFileSaveWindowV1::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    paintCaptions(g, false);
    g.drawText(juce::translate("Key"), 342, keyBox_->getY() + 6, 80, 14, juce::Justification::centredLeft, true);
}

void NXChordFileSaveWindowV1::resized()
{
    // No extra boxes are handed to the base layout here; the key box shares the row of the
    // category box instead.
    layOut(nullptr, nullptr);
    keyBox_->setBounds(382, categoryBox_->getY(), 100, 26);
}

// Collects the fields into a new record and writes it under the chosen path. Folder and name come
// from that path, not from the name field, so record and file agree.
bool NXChordFileSaveWindowV1::savePreset(const juce::String& path)
{
    if (paramList_ == nullptr)
        return false;
    NXChordFile record;
    record.folder = folderOf(path);
    record.name = nameOf(path);
    record.author = authorLabel_->getText();
    // The selected index is -1 when nothing is chosen; the lower bound turns that into the first
    // entry.
    record.category = juce::jmax(0, categoryBox_->getSelectedItemIndex());
    record.key = juce::jmax(0, keyBox_->getSelectedItemIndex());
    // The bank's record changes only with a file written under it.
    if (paramList_->saveChords(record).failed())
        return false;
    // The manager hears of the file only after the write succeeded, so no entry is announced for a
    // file that was not written.
    paramList_->chordBankManager->fileCreated(record.getFile());
    return true;
}

NXSEQPatternSaveWindowV1::NXSEQPatternSaveWindowV1(juce::ChangeListener* listener, QOMParameterList* list, int slot,
                                                   int timeSignature, int quantize, int tempo)
    : PresetSaveDialog(listener, list, PresetPattern), slot_(slot)
{
    // Name and category come from the slot's record, while time signature, quantize and tempo are
    // passed in by the caller, because with sync on they can differ from what the slot holds.
    const auto shown = list->patternCopy(slot);
    takeRecordName(*nameLabel_, shown.name);
    setTitleIcon(BinaryData::StrumDialogIcon_png, BinaryData::StrumDialogIcon_pngSize);
    categoryBox_->setSelectedId(shown.category + 1, juce::dontSendNotification);
    timeSignatureBox_ = whiteBox(nullptr, BinaryData::SaveDialogCombo100_png, BinaryData::SaveDialogCombo100_pngSize);
    for (size_t i = 0; i < TIME_SIGNATURES.size(); ++i)
        timeSignatureBox_->addItem(TIME_SIGNATURES[i], static_cast<int>(i) + 1);
    timeSignatureBox_->setSelectedId(timeSignature + 1, juce::dontSendNotification);
    quantizeBox_ = whiteBox(nullptr, BinaryData::SaveDialogCombo100_png, BinaryData::SaveDialogCombo100_pngSize);
    for (size_t i = 0; i < QUANTIZES.size(); ++i)
        quantizeBox_->addItem(QUANTIZES[i], static_cast<int>(i) + 1);
    quantizeBox_->setSelectedId(quantize + 1, juce::dontSendNotification);
    tempoLabel_ =
        std::make_unique<FXLabelWhite>(nullptr, BinaryData::StrumSaveField60_png, BinaryData::StrumSaveField60_pngSize);
    // One click starts editing, and clicking elsewhere keeps the typed text instead of discarding
    // it.
    tempoLabel_->setEditable(true, false, false);
    tempoLabel_->setJustificationType(juce::Justification::centredLeft);
    tempoLabel_->setText(juce::String(tempo), juce::dontSendNotification);
    addAndMakeVisible(*timeSignatureBox_);
    addAndMakeVisible(*quantizeBox_);
    addAndMakeVisible(*tempoLabel_);
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    setSize(520, 336);
}

NXSEQPatternSaveWindowV1::~NXSEQPatternSaveWindowV1()
{
    tempoLabel_.reset();
    quantizeBox_.reset();
    timeSignatureBox_.reset();
    setLookAndFeel(nullptr);
}

void NXSEQPatternSaveWindowV1::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    paintCaptions(g, false);
    const auto flags = juce::Justification::centredLeft;
    g.drawText(juce::translate("BPM"), 342, tempoLabel_->getY() + 6, 80, 14, flags, true);
    g.drawText(juce::translate("Signature"), 41, timeSignatureBox_->getY() + 6, 80, 14, flags, true);
    g.drawText(juce::translate("Quantize"), 301, quantizeBox_->getY() + 6, 80, 14, flags, true);
}

void NXSEQPatternSaveWindowV1::resized()
{
    // The two boxes go to the base class, which places them in rows of their own; paint() then
    // takes the caption heights from where they ended up.
    layOut(timeSignatureBox_.get(), quantizeBox_.get());
    tempoLabel_->setBounds(422, categoryBox_->getY(), 60, 26);
}

// Reads the leading digits after any blanks: "120 bpm" gives 120, "95.5" gives 95, and "abc" or
// "-5" gives 0, which savePreset() refuses.
int NXSEQPatternSaveWindowV1::tempoOf(const juce::String& text)
{
    const auto digits = text.trimStart().initialSectionContainingOnly("0123456789");
    // Cutting to five digits keeps the conversion within int. "123456789" becomes 12345 and is
    // then limited to 9999.
    return digits.isEmpty() ? 0 : juce::jlimit(0, 9999, digits.substring(0, 5).getIntValue());
}

bool NXSEQPatternSaveWindowV1::savePreset(const juce::String& path)
{
    if (paramList_ == nullptr)
        return false;
    const int tempo = tempoOf(tempoLabel_->getText());
    if (tempo < 1)
    {
        // A pattern without a tempo cannot play at its own pace: refused before anything is written.
        NXPrompter::get().tell("Warning", tempoText, [] {});
        return false;
    }
    // Starts from the slot's current contents so that the notes go into the file; only the
    // descriptive and timing fields are replaced by the dialog's values.
    auto record = paramList_->patternCopy(slot_);
    record.name = nameOf(path);
    record.folder = folderOf(path);
    record.author = authorLabel_->getText();
    record.category = juce::jmax(0, categoryBox_->getSelectedItemIndex());
    record.timeSignature = juce::jmax(0, timeSignatureBox_->getSelectedItemIndex());
    record.quantize = juce::jmax(0, quantizeBox_->getSelectedItemIndex());
    record.bpm = tempo;
    return paramList_->savePatternRecord(slot_, std::move(record)).wasOk();
}

// --- The page's windows ------------------------------------------------------------------------

// The browsers are made when first shown and kept for the page's life: a window made with the page
// would need a display wherever a page is built.
KRStrumFileWindows::KRStrumFileWindows(KRStrumPanelV1& owner) : page(owner) {}

KRStrumFileWindows::~KRStrumFileWindows()
{
    // Every window leaves the desktop before any of them is destroyed. The pointers may be null,
    // since each window exists only once it has been asked for.
    for (PresetSaveDialog* dialog :
         std::initializer_list<PresetSaveDialog*> { chordSaveWindow.get(), patternSaveWindow.get() })
        if (dialog != nullptr)
            dialog->removeFromDesktop();
    for (auto* browser : { chordBrowser.get(), patternBrowser.get() })
        if (browser != nullptr)
            browser->removeFromDesktop();
    chordBrowser.reset();
    patternBrowser.reset();
    chordSaveWindow.reset();
    patternSaveWindow.reset();
}

void KRStrumFileWindows::showChordBrowser()
{
    // Created on first use, and only when the list has a bank manager, which the body
    // dereferences. Without one nothing opens.
    if (chordBrowser == nullptr && page.paramList->chordBankManager != nullptr)
        chordBrowser =
            std::make_unique<KRStrumLoadWindow>(this, std::make_unique<ChordPresetContent>(nullptr, page.paramList));
    if (chordBrowser != nullptr)
        chordBrowser->present(page.paramList->dialogsOnTop);
}

void KRStrumFileWindows::closeChordBrowser()
{
    if (chordBrowser != nullptr)
        chordBrowser->setVisible(false);
}

void KRStrumFileWindows::showPatternBrowser()
{
    if (patternBrowser == nullptr && page.paramList->patternManager != nullptr)
        patternBrowser =
            std::make_unique<KRStrumLoadWindow>(this, std::make_unique<PatternPresetContent>(nullptr, page.paramList));
    if (patternBrowser != nullptr)
        patternBrowser->present(page.paramList->dialogsOnTop);
}

// Puts a save dialog on the desktop, centred and in front. It stays on top unconditionally, while
// the browsers follow the page's dialogsOnTop setting.
void KRStrumFileWindows::show(PresetSaveDialog& dialog)
{
    dialog.setAlwaysOnTop(true);
    dialog.addToDesktop(juce::ComponentPeer::windowHasCloseButton | juce::ComponentPeer::windowIsTemporary);
    dialog.setOpaque(WhiteComponent::needsOpaqueWindows());
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        dialog.setCentrePosition(main->userArea.getCentre());
    dialog.setVisible(true);
    dialog.toFront(true);
}

void KRStrumFileWindows::saveChordBank()
{
    // The new dialog is constructed before the assignment destroys the old one, so the old one is
    // taken off the desktop first. Building it anew fills its fields from the current record.
    if (chordSaveWindow != nullptr)
        chordSaveWindow->removeFromDesktop();
    chordSaveWindow = std::make_unique<NXChordFileSaveWindowV1>(this, page.paramList);
    show(*chordSaveWindow);
}

void KRStrumFileWindows::savePattern()
{
    if (patternSaveWindow != nullptr)
        patternSaveWindow->removeFromDesktop();
    auto* list = page.paramList;
    // The slot is fixed when the dialog opens. Selecting another pattern while it is open does not
    // change which slot gets saved.
    const int slot = page.currentPatternSlot();
    const bool sync = page.isOn(QOMParamId::sequencerSync);
    // With sync on the running tempo is offered, rounded to a whole number (119.6 becomes 120);
    // otherwise the pattern keeps its own tempo.
    const int tempo = sync ? juce::roundToInt(list->timing.tempo) : list->patternCopy(slot).bpm;
    patternSaveWindow = std::make_unique<NXSEQPatternSaveWindowV1>(this, list, slot, page.sequencer.timeSignature,
                                                                   page.sequencer.quantize, tempo);
    show(*patternSaveWindow);
}

bool KRStrumFileWindows::handleChange(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return false;
    // The cast yields the window's ChangeBroadcaster part, so that both sides of the comparison
    // are pointers of the same type.
    if (chordBrowser != nullptr && source == static_cast<juce::ChangeBroadcaster*>(chordBrowser.get()))
    {
        // A bank was loaded: the key box follows its key, which applies it through its parameter.
        page.transposeBox->setSelectedId(page.paramList->chordFile.key + 1, juce::sendNotificationAsync);
        page.chordMap->resized();
        return true;
    }
    if (patternBrowser != nullptr && source == static_cast<juce::ChangeBroadcaster*>(patternBrowser.get()))
    {
        // loadPreset() has already put the new name and folder into the slot; this command is what
        // gets the file read. The message counts as handled even when there is no controller.
        if (page.controller != nullptr)
        {
            NXCtrlMsg msg;
            msg.type = KRLocalPluginController::reloadPatternCommand;
            page.controller->queueCommand(msg);
        }
        return true;
    }
    // A save dialog sends its message only after the file was written.
    if (chordSaveWindow != nullptr && source == static_cast<juce::ChangeBroadcaster*>(chordSaveWindow.get()))
    {
        KRStrumPanelV1::chordSaved(1, &page);
        return true;
    }
    if (patternSaveWindow != nullptr && source == static_cast<juce::ChangeBroadcaster*>(patternSaveWindow.get()))
    {
        KRStrumPanelV1::patternSaved(1, &page);
        return true;
    }
    // Lets the page go on and look for the sender among its own controls.
    return false;
}
