/*
 * Lets the user name, describe and save the current settings as a preset file. The constructor
 * fills the fields from the manager's current preset; a click on Save then checks the name, builds
 * the path, asks before replacing a file and ends in write(). That calls the subclass's
 * savePreset(), and on success hides the dialog and informs the change listeners. Prompts answer
 * through callbacks, so what must survive until the answer lives in members: savePath_ holds the
 * target and prompting_ holds back further clicks. Subclasses set their icon and create their
 * boxes before setSize(), because the layout uses them.
 */
#include "gui/pages/presets/PresetSaveDialog.h"
#include "base/LocalAppInfo.h"
#include "base/NXLocalisedStrings.h"
#include "engine/NXInstrument.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "music/NXConstants.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"

#include <BinaryData.h>

namespace
{
const NXFontInfo& textFont()
{
    return NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::textCNFontInfo()
                                              : NXLookAndFeelWhite::textENFontInfo();
}

const NXFontInfo& titleFont()
{
    return NXLocalisedStrings::langType_ == 1 ? NXLookAndFeelWhite::titleCNFontInfo()
                                              : NXLookAndFeelWhite::titleENFontInfo();
}

// Item ids start at 1 because a JUCE combo box reserves id 0 for "nothing selected": the item at
// index 0 has id 1.
std::unique_ptr<NXSimpleComboBox> makeBox(const char* data, int size, const juce::StringArray& items)
{
    auto box = std::make_unique<NXSimpleComboBox>(nullptr, data, size);
    box->addItemList(items, 1);
    box->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    return box;
}

// A single click opens the editor, and losing the focus keeps the typed text instead of discarding
// it.
std::unique_ptr<FXLabelWhite> makeField(const juce::String& text)
{
    auto label = std::make_unique<FXLabelWhite>(nullptr, BinaryData::SaveDialogLabel360_png,
                                                BinaryData::SaveDialogLabel360_pngSize);
    label->setEditable(true, false, false);
    label->setJustificationType(juce::Justification::centredLeft);
    label->setText(text, juce::dontSendNotification);
    return label;
}
} // namespace

// Finds the instrument's name among the supported sets and uses the same index in
// sampleTuneManagers, so both must keep the same order. The loop ends at the shorter of the two.
// The list keeps ownership of the manager returned.
NXPresetManager* getTuneFileManager(QOMParameterList* list, NXInstrument* instrument)
{
    if (list == nullptr || instrument == nullptr)
        return nullptr;
    const std::string set = instrument->name;
    const auto& app = LocalAppInfo::getInstance();
    for (int i = 0; i < app.getNumSupportedDB() && i < static_cast<int>(list->sampleTuneManagers.size()); ++i)
        if (app.getSupportedDBName(i) == set)
            return list->sampleTuneManagers[static_cast<size_t>(i)].get();
    return nullptr;
}

// Only the tune kind looks at the instrument, so callers may pass null for it with the other
// kinds.
NXPresetManager* presetManagerFor(QOMParameterList* list, PresetType type, NXInstrument* instrument)
{
    if (list == nullptr)
        return nullptr;
    if (type == PresetTune)
        return getTuneFileManager(list, instrument);
    return list->getPresetManager(type);
}

// ---------------------------------------------------------------------------------------------

PresetSaveDialog::PresetSaveDialog(juce::ChangeListener* listener, QOMParameterList* list, PresetType type)
    : WhiteComponent(this, true), paramList_(list), presetType_(type)
{
    // No instrument is passed, so the tune kind gets null here. The code below and the later steps
    // must therefore cope with a missing manager.
    presetManager_ = presetManagerFor(list, type, nullptr);
    backgroundColour = juce::Colour(NXPalette::White::panel);

    // The button is a heap object, so the child pointer kept by addAndMakeVisible() stays valid
    // when the unique_ptr moves into its member.
    auto textButton = [this](const juce::String& text)
    {
        auto b =
            std::make_unique<FXClickTextButton>(this, BinaryData::AlertButton_png, BinaryData::AlertButton_pngSize);
        b->setButtonText(text);
        b->hasTextColour_ = true;
        b->customTextColour_ = juce::Colour(NXPalette::White::title);
        addAndMakeVisible(*b);
        return b;
    };
    browseButton_ = textButton("Browse");
    saveButton_ = textButton("Save");

    closeButton_ = std::make_unique<FXClickButton>(this, BinaryData::WindowCloseWhite_png,
                                                   BinaryData::WindowCloseWhite_pngSize, true);
    closeButton_->glowImage_ =
        juce::ImageCache::getFromMemory(BinaryData::WindowButtonOverlay_png, BinaryData::WindowButtonOverlay_pngSize);
    addAndMakeVisible(*closeButton_);

    // Without a manager the fields start from a default PresetInfo.
    const auto current = presetManager_ != nullptr ? presetManager_->getCurrentInfo() : PresetInfo {};
    juce::StringArray categories;
    // The order of the items matters: effect presets are saved with the selected index, not with
    // the category's text.
    for (const auto* c : CATEGORIES)
        categories.add(c);
    categoryBox_ = makeBox(BinaryData::SaveDialogCombo200_png, BinaryData::SaveDialogCombo200_pngSize, categories);
    // Category files written by other versions may differ in letter case: still the same category.
    for (int i = 0; i < categories.size(); ++i)
        if (categories[i].equalsIgnoreCase(current.category))
        {
            categoryBox_->setSelectedItemIndex(i, juce::dontSendNotification);
            break;
        }
    addAndMakeVisible(*categoryBox_);

    authorLabel_ = makeField(current.author);
    nameLabel_ = makeField(current.name);
    addAndMakeVisible(*nameLabel_);
    addAndMakeVisible(*authorLabel_);

    // Cuts the file name off the current path, so "/presets/Amp/Lead.abc" leaves "/presets/Amp".
    // The result has no trailing separator; save() adds one.
    folder_ = current.path.upToLastOccurrenceOf(juce::File::getSeparatorString(), false, false);
    if (presetManager_ != nullptr)
    {
        // Kept as a pattern: a first extension "abc" becomes "*.abc", and save() drops the star
        // again. New files get this first extension, while the chooser offers every one the
        // manager lists.
        extension_ = "*." + presetManager_->getExtensions()[0];
        title_ = presetManager_->title;
    }
    if (listener != nullptr)
        addChangeListener(listener);
}

// The box is detached from the shared look and feel while it still exists; the members are
// destroyed only after this body.
PresetSaveDialog::~PresetSaveDialog()
{
    removeAllChangeListeners();
    categoryBox_->setLookAndFeel(nullptr);
}

// The empty name is tested first so that it gets its own message. "Lead v2" passes, while
// "Lead.v2" is refused because of the dot.
juce::String PresetSaveDialog::nameProblem(const juce::String& name)
{
    if (name.isEmpty())
        return emptyNameText;
    // Separators and dots would put the file elsewhere or give it another extension.
    if (name.containsAnyOf("/\\:*.?\"<>|"))
        return forbiddenNameText;
    return {};
}

// Close is tested before prompting_, so the window can be dismissed even while a prompt is open.
// Closing only hides it and sends no change message.
void PresetSaveDialog::buttonClicked(juce::Button* b)
{
    if (b == closeButton_.get())
        setVisible(false);
    else if (prompting_)
        return;
    else if (b == saveButton_.get())
        save();
    else if (b == browseButton_.get())
        browse();
}

// Either stops at a bad name, waits for an answer about an existing file, or writes at once.
// Nothing is written before the name has passed and any replacement is confirmed.
void PresetSaveDialog::save()
{
    const auto name = nameLabel_->getText();
    if (const auto problem = nameProblem(name); problem.isNotEmpty())
    {
        // Set before the prompt opens, so that even an answer arriving during the call would leave
        // the flag false. The callback uses this, hence the whileAlive wrapper.
        prompting_ = true;
        NXPrompter::get().tell({}, problem, NXPrompter::whileAlive(this, [this] { prompting_ = false; }));
        return;
    }
    presetName_ = name;
    // With folder "/presets/Amp", name "Lead" and extension_ "*.abc" this gives
    // "/presets/Amp/Lead.abc". The path is stored because write() may run only after the answer;
    // editing the name meanwhile does not change the target.
    savePath_ = folder_ + juce::File::getSeparatorString() + name + extension_.substring(1);
    if (juce::File(savePath_).exists())
    {
        prompting_ = true;
        NXPrompter::get().ask("Warning", replaceText, { "Yes", "No" },
                              NXPrompter::whileAlive(this,
                                                     [this](int answer)
                                                     {
                                                         prompting_ = false;
                                                         // The answer is the position in the button list, so
                                                         // 0 is "Yes". With any other answer the file stays
                                                         // as it is and the dialog stays open.
                                                         if (answer == 0)
                                                             write();
                                                     }));
        return;
    }
    write();
}

// Reached from save() directly or from the "Yes" answer. The author and the boxes are read only
// now, inside savePreset(), so they count as they stand at this moment.
void PresetSaveDialog::write()
{
    if (savePreset(savePath_))
    {
        // sendChangeMessage() is asynchronous: listeners are called later from the message loop,
        // when the dialog is already hidden.
        setVisible(false);
        sendChangeMessage();
        return;
    }
    // The dialog stays open so that the user can pick another folder.
    prompting_ = true;
    NXPrompter::get().tell("Warning", failedText, NXPrompter::whileAlive(this, [this] { prompting_ = false; }));
}

// Choosing a file writes nothing. It only replaces the folder and the name; the user still has to
// press Save, which runs the usual checks.
void PresetSaveDialog::browse()
{
    NXPrompter::FileRequest request;
    request.title = "Save File As";
    // juce::File expects an absolute path, so an empty or relative folder is replaced by an empty
    // File.
    request.start = juce::File::isAbsolutePath(folder_) ? juce::File(folder_) : juce::File();
    juce::StringArray patterns;
    if (presetManager_ != nullptr)
        for (const auto& e : presetManager_->getExtensions())
            patterns.add("*." + e);
    // Extensions "abc" and "xyz" become "*.abc;*.xyz"; without a manager the pattern is empty.
    request.patterns = patterns.joinIntoString(";");
    request.saving = true;
    // Save asks before it replaces a file; the chooser need not ask as well.
    request.warnOverwrite = false;
    prompting_ = true;
    NXPrompter::get().chooseFile(request,
                                 NXPrompter::whileAlive(this,
                                                        [this](juce::File chosen)
                                                        {
                                                            prompting_ = false;
                                                            // An empty File means that the chooser was
                                                            // cancelled, so folder and name keep their values.
                                                            if (chosen == juce::File())
                                                                return;
                                                            folder_ = chosen.getParentDirectory().getFullPathName();
                                                            // The extension is dropped because save() appends
                                                            // its own. Only the last one goes: "Lead.v2.abc"
                                                            // leaves "Lead.v2", which nameProblem() then refuses
                                                            // on Save.
                                                            nameLabel_->setText(chosen.getFileNameWithoutExtension(),
                                                                                juce::dontSendNotification);
                                                            // The folder is painted by paintCaptions() and is no
                                                            // component of its own, so it needs an explicit
                                                            // repaint.
                                                            repaint();
                                                        }));
}

// Must run before the first setSize(), since layOut() uses titleIcon_ without a null check.
void PresetSaveDialog::setTitleIcon(const char* data, int size)
{
    auto icon = std::make_unique<FXImageButton>(nullptr, data, size);
    addAndMakeVisible(*icon);
    titleIcon_ = std::move(icon);
}

// Rows start at y = 108 and lie rowStep (36) apart: name 108, browse 144, author 180, category
// 216, and 252 for the two optional boxes. Null boxes are skipped.
void PresetSaveDialog::layOut(juce::Component* distBox, juce::Component* typeBox)
{
    WhiteComponent::resized();
    titleIcon_->setBounds(22, 21, 27, 27);
    nameLabel_->setBounds(122, 108, 360, 26);
    browseButton_->setBounds(392, 108 + rowStep, 90, 20);
    authorLabel_->setBounds(122, 108 + 2 * rowStep, 360, 26);
    categoryBox_->setBounds(122, 108 + 3 * rowStep, 200, 26);
    if (distBox != nullptr)
        distBox->setBounds(122, 108 + 4 * rowStep, 100, 26);
    if (typeBox != nullptr)
        typeBox->setBounds(382, 108 + 4 * rowStep, 100, 26);
    // Measured from the bottom edge, so it follows the subclass's height: y is 268 in a window 316
    // high and 294 in one 342 high.
    saveButton_->setBounds(392, getHeight() - 48, 90, 20);
    closeButton_->setBounds(getWidth() - 41, 22, 26, 26);
}

void PresetSaveDialog::paintCaptions(juce::Graphics& g, bool global)
{
    const auto flags = juce::Justification::centredLeft;
    auto title = titleFont().getFont();
    g.setFont(title);
    g.setColour(juce::Colour(NXLookAndFeelWhite::titleColour_));
    // Rounded up so that a fractional text width does not shorten the title.
    const int titleWidth = static_cast<int>(std::ceil(title.getStringWidthFloat(title_)));
    g.drawText(title_, 65, 25, titleWidth, 18, juce::Justification::centred, true);

    g.setFont(textFont().getFont());
    g.setColour(juce::Colour(NXLookAndFeelWhite::textColour_));
    g.drawText(juce::translate("Path"), 42, 78, 32, 14, flags, true);
    g.drawText(folder_, 80, 78, 410, 14, flags, true);
    // Captions take their height from the placed fields, so moving a row in layOut() moves its
    // caption too. The offset of 6 centres a caption 14 high in a field 26 high.
    g.drawText(juce::translate("Name"), 41, nameLabel_->getY() + 6, 54, 14, flags, true);
    g.drawText(juce::translate("Author"), 41, authorLabel_->getY() + 6, 44, 14, flags, true);
    g.drawText(juce::translate("Cat"), 41, categoryBox_->getY() + 6, 54, 14, flags, true);
    if (global)
    {
        // One row below the category: 216 + 36 + 6 = 258, which matches the boxes that layOut()
        // puts at 252.
        const int y = categoryBox_->getY() + rowStep + 6;
        g.drawText(juce::translate("Dist"), 41, y, 54, 14, flags, true);
        g.drawText(juce::translate("Type"), 122 + 176, y, 54, 14, flags, true);
    }
}

// ---------------------------------------------------------------------------------------------

FXPresetSaveDialog::FXPresetSaveDialog(juce::ChangeListener* listener, QOMParameterList* list, PresetType type)
    : PresetSaveDialog(listener, list, type)
{
    setTitleIcon(BinaryData::SaveDialogFXIcon_png, BinaryData::SaveDialogFXIcon_pngSize);
    // Comes last because it triggers resized(), which needs the icon and the fields.
    setSize(520, 316);
}

void FXPresetSaveDialog::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    paintCaptions(g, false);
}

void FXPresetSaveDialog::resized()
{
    layOut(nullptr, nullptr);
}

// Refuses a path that is not absolute before making a File of it. The manager is required because
// it supplies the preset type; the category goes out as an index, -1 when nothing is selected.
bool FXPresetSaveDialog::savePreset(const juce::String& path)
{
    if (paramList_ == nullptr || presetManager_ == nullptr || !juce::File::isAbsolutePath(path))
        return false;
    return paramList_
        ->saveFXPreset(juce::File(path), presetManager_->getPresetType(), authorLabel_->getText(),
                       categoryBox_->getSelectedItemIndex())
        .wasOk();
}

// ---------------------------------------------------------------------------------------------

const juce::StringArray GlobalPresetSaveDialog::distStrings_ { "Clean", "Overdrive", "Distortion", "Metal" };
// These texts are stored in the preset and matched again when the dialog opens, so renaming an
// entry loses the selection for presets saved with the old text.
const juce::StringArray GlobalPresetSaveDialog::typeStrings_ { "Lead", "Rhythm", "Strum", "Ambience", "Other" };
const std::map<juce::String, juce::String>& GlobalPresetSaveDialog::dbTypeMap_ = QOMParameterList::libraryLabels();

GlobalPresetSaveDialog::GlobalPresetSaveDialog(juce::ChangeListener* listener, QOMParameterList* list, PresetType type,
                                               NXInstrument* instrument)
    : PresetSaveDialog(listener, list, type), instrument_(instrument)
{
    setTitleIcon(BinaryData::SaveDialogGlobalIcon_png, BinaryData::SaveDialogGlobalIcon_pngSize);
    const auto current = presetManager_ != nullptr ? presetManager_->getCurrentInfo() : PresetInfo {};
    distBox_ = makeBox(BinaryData::SaveDialogCombo100_png, BinaryData::SaveDialogCombo100_pngSize, distStrings_);
    typeBox_ = makeBox(BinaryData::SaveDialogCombo100_png, BinaryData::SaveDialogCombo100_pngSize, typeStrings_);
    // indexOf() compares exactly, unlike the category search, which ignores case. An unknown text
    // gives -1, which leaves the box without a selection.
    distBox_->setSelectedItemIndex(distStrings_.indexOf(current.dist), juce::dontSendNotification);
    typeBox_->setSelectedItemIndex(typeStrings_.indexOf(current.type), juce::dontSendNotification);
    addAndMakeVisible(*distBox_);
    addAndMakeVisible(*typeBox_);
    setSize(520, 342);
}

void GlobalPresetSaveDialog::paint(juce::Graphics& g)
{
    WhiteComponent::paint(g);
    paintCaptions(g, true);
}

void GlobalPresetSaveDialog::resized()
{
    layOut(distBox_.get(), typeBox_.get());
}

// Global presets store the boxes' texts instead of indices, and no manager is needed to write
// them.
bool GlobalPresetSaveDialog::savePreset(const juce::String& path)
{
    if (paramList_ == nullptr || !juce::File::isAbsolutePath(path))
        return false;
    const QOMParameterList::GlobalPresetTexts texts { authorLabel_->getText(), categoryBox_->getText(),
                                                      distBox_->getText(), typeBox_->getText() };
    return paramList_->saveGlobalPreset(juce::File(path), texts).wasOk();
}
