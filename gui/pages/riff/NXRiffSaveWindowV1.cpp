/*
 * Extends the shared preset dialog with six riff fields, filled once from the riff and the page's
 * values when the dialog is built. After that the controls hold the state, and nothing is written
 * back until savePreset reads them. It copies the list's current riff, overwrites the catalogue
 * fields of the copy, writes the file, then publishes the copy and tells the preset manager.
 * Layout and painting go together: resized places the fields, and paint derives each added
 * caption's height from its field.
 */
#include "gui/pages/riff/NXRiffSaveWindowV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "music/NXConstants.h"
#include "music/NXRiff.h"
#include "music/NXRiffer.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"
#include <BinaryData.h>
#include <initializer_list>

namespace
{
// Item ids are the array index plus one, because a JUCE combo box uses id 0 for "nothing
// selected". An index outside the array is held to its ends: with 12 items, index 15 selects the
// last one, id 12.
template <std::size_t N>
std::unique_ptr<NXSimpleComboBox> riffBox(const std::array<const char*, N>& items, int selectedIndex)
{
    auto box = std::make_unique<NXSimpleComboBox>(nullptr, BinaryData::SaveDialogCombo100_png,
                                                  BinaryData::SaveDialogCombo100_pngSize);
    for (size_t i = 0; i < N; ++i)
        box->addItem(items[i], static_cast<int>(i) + 1);
    box->setSelectedId(juce::jlimit(0, static_cast<int>(N) - 1, selectedIndex) + 1, juce::dontSendNotification);
    box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    return box;
}

// One click opens the editor, and the last false keeps what was typed when the field loses focus,
// so clicking straight on another control does not drop the text.
std::unique_ptr<FXLabelWhite> riffField(const char* data, int size, const juce::String& text)
{
    auto field = std::make_unique<FXLabelWhite>(nullptr, data, size);
    field->setEditable(true, false, false);
    field->setJustificationType(juce::Justification::centredLeft);
    field->setText(text, juce::dontSendNotification);
    return field;
}
} // namespace

NXRiffSaveWindowV1::NXRiffSaveWindowV1(juce::ChangeListener* listener, QOMParameterList* list, const NXRiff* riff,
                                       int timeSignature, int quantize, int tempo)
    : PresetSaveDialog(listener, list, PresetRiff)
{
    // A null riff shows the default field values. This is a private copy, so nothing done to the
    // fields reaches the caller's riff.
    const NXRiff shown = riff != nullptr ? *riff : NXRiff {};
    const juce::String riffName(shown.name);
    // A name that differs from the label only in upper and lower case leaves the label as the base
    // class filled it. Otherwise every "*" is dropped from the name before it is shown.
    if (!nameLabel_->getText().equalsIgnoreCase(riffName))
        nameLabel_->setText(riffName.removeCharacters("*"), juce::dontSendNotification);
    setTitleIcon(BinaryData::RiffDialogIcon_png, BinaryData::RiffDialogIcon_pngSize);
    categoryBox_->setSelectedId(shown.category + 1, juce::dontSendNotification);
    keyBox_ = riffBox(NOTE_NAMES, shown.key);
    typeBox_ = riffBox(NXRiff::typeNames_, shown.type);
    timeSignatureBox_ = riffBox(TIME_SIGNATURES, timeSignature);
    quantizeBox_ = riffBox(QUANTIZES, quantize);
    tempoLabel_ =
        riffField(BinaryData::StrumSaveField60_png, BinaryData::StrumSaveField60_pngSize, juce::String(tempo));
    chordLabel_ = riffField(BinaryData::SaveDialogLabel360_png, BinaryData::SaveDialogLabel360_pngSize,
                            juce::String(shown.chord));
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { quantizeBox_.get(), timeSignatureBox_.get(), keyBox_.get(),
                                                   typeBox_.get(), tempoLabel_.get(), chordLabel_.get() })
        addAndMakeVisible(c);
    setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    // Must stay last: setting the size runs resized, which uses all six fields without a null
    // check.
    setSize(520, 406);
}

NXRiffSaveWindowV1::~NXRiffSaveWindowV1()
{
    // Each box was given the look and feel directly in riffBox, so clearing it on the dialog alone
    // would leave the boxes still pointing at it when they are destroyed.
    for (auto* box : { quantizeBox_.get(), timeSignatureBox_.get(), keyBox_.get(), typeBox_.get() })
        box->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
}

void NXRiffSaveWindowV1::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    paintCaptions(g, false);
    const auto flags = juce::Justification::centredLeft;
    // The offset of 6 centres a 14 pixel caption on a 26 pixel field: (26 - 14) / 2. A field moved
    // in resized takes its caption along vertically, but the x positions here have to be changed
    // by hand.
    const std::pair<juce::String, juce::Rectangle<int>> labels[] = {
        { juce::translate("BPM"), { 342, tempoLabel_->getY() + 6, 80, 14 } },
        { juce::translate("Signature"), { 41, timeSignatureBox_->getY() + 6, 80, 14 } },
        { juce::translate("Quantize"), { 301, quantizeBox_->getY() + 6, 80, 14 } },
        { juce::translate("Key"), { 41, keyBox_->getY() + 6, 80, 14 } },
        { juce::translate("Type"), { 301, typeBox_->getY() + 6, 80, 14 } },
        { juce::translate("Chord"), { 41, chordLabel_->getY() + 6, 80, 14 } },
    };
    for (const auto& [text, area] : labels)
        g.drawText(text, area, flags, true);
}

void NXRiffSaveWindowV1::resized()
{
    // Comes first because everything below is placed from the category box's y. The two boxes
    // handed over get no bounds in this method.
    layOut(timeSignatureBox_.get(), quantizeBox_.get());
    const int category = categoryBox_->getY();
    tempoLabel_->setBounds(422, category, 60, 26);
    keyBox_->setBounds(122, category + 2 * rowStep, 100, 26);
    typeBox_->setBounds(382, keyBox_->getY(), 100, 26);
    chordLabel_->setBounds(122, keyBox_->getY() + rowStep, 360, 26);
}

// Only the sign and the digits directly after it count: "128.5" gives 128, "+90" gives 90, and
// "-12" or an empty text gives 1. Cutting the digits to six keeps the number within an int, so
// "9999999" is read as 999999 and then held to 300.
int NXRiffSaveWindowV1::tempoOf(const juce::String& text)
{
    const auto trimmed = text.trimStart();
    const bool negative = trimmed.startsWithChar('-');
    const auto unsignedText =
        trimmed.startsWithChar('-') || trimmed.startsWithChar('+') ? trimmed.substring(1) : trimmed;
    const auto digits = unsignedText.initialSectionContainingOnly("0123456789").substring(0, 6);
    const int value = digits.isEmpty() ? 0 : digits.getIntValue();
    return juce::jlimit(lowestTempo, highestTempo, negative ? -value : value);
}

// Expects a full path with "/" separators and an extension: "Riffs/Blues/Slow.One.griff" gives the
// folder "Riffs/Blues" and the name "Slow.One". Returns false, with the current riff untouched,
// when there is no parameter list or the file cannot be written.
bool NXRiffSaveWindowV1::savePreset(const juce::String& path)
{
    if (paramList_ == nullptr)
        return false;
    auto& list = *paramList_;
    const auto folder = path.upToLastOccurrenceOf("/", false, false);
    // The notes are the current riff's; the page's edits are already published.
    NXRiff saved = list.riffCopy();
    saved.folder = folder.toStdString();
    saved.name = path.fromLastOccurrenceOf("/", false, false).upToLastOccurrenceOf(".", false, false).toStdString();
    saved.author = authorLabel_->getText().toStdString();
    // A combo box with nothing selected reports index -1; that is stored as 0, here and for the
    // other indexes below.
    saved.category = juce::jmax(0, categoryBox_->getSelectedItemIndex());
    saved.key = juce::jmax(0, keyBox_->getSelectedItemIndex());
    saved.timeSignature = juce::jmax(0, timeSignatureBox_->getSelectedItemIndex());
    saved.quantize = juce::jmax(0, quantizeBox_->getSelectedItemIndex());
    saved.tempo = tempoOf(tempoLabel_->getText());
    saved.type = juce::jmax(0, typeBox_->getSelectedItemIndex());
    saved.chord = chordLabel_->getText().toStdString();
    // Written first: the current riff takes the new name, its saved mark and the riff folder only
    // once the file exists.
    if (!QOMParameterList::saveRiff(saved))
        return false;
    if (list.riffer != nullptr)
        list.riffer->publishRiff(saved);
    else
        list.riff = saved;
    {
        // The braces limit the lock to this one assignment, so it is released before the preset
        // manager is called.
        const auto edit = list.lockForEditing();
        list.riffFolder = folder;
    }
    if (presetManager_ != nullptr)
    {
        // The manager learns of the new file before it is asked to make that file the current
        // preset.
        presetManager_->fileCreated(juce::File(path));
        presetManager_->usePreset(path, true);
    }
    return true;
}
