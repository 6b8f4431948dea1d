/*
 * Steps through, loads and saves presets from a row of four buttons, for the preset kinds and for
 * sample tune files. The base class sets up the buttons and finds the manager; the two derived
 * bars decide what a click does. PresetComponent leaves loading to the manager and the browser
 * window, and rereads the current name when one of its windows or the manager reports a change.
 * SamplesComponent applies tune files itself and keeps their path and saved flag in the shared
 * parameter list. Its questions and choosers answer through callbacks, so prompting_ blocks
 * further clicks until the callback clears it.
 */
#include "gui/pages/presets/PresetBar.h"
#include "base/LocalAppInfo.h"
#include "base/NXProperty.h"
#include "engine/NXInstrument.h"
#include "engine/NXSamplePool.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "params/QOMParameterList.h"
#include "state/NXPresetManager.h"

#include <BinaryData.h>

namespace
{
// Borrowed pointers to embedded images, each with its size in bytes, and the name button's width
// in pixels. Nothing here is owned or freed.
struct Look
{
    const char* prev;
    int prevSize;
    const char* next;
    int nextSize;
    const char* save;
    int saveSize;
    const char* name;
    int nameSize;
    int nameWidth;
};

// Both tables are built once and live until the program ends, so callers may keep the reference.
// The values are matched to the fields by position: two swapped images would still compile, so
// keep the order of Look.
const Look& lookFor(bool white)
{
    static const Look dark {
        BinaryData::PresetDarkPrev_png,     BinaryData::PresetDarkPrev_pngSize, BinaryData::PresetDarkNext_png,
        BinaryData::PresetDarkNext_pngSize, BinaryData::PresetDarkSave_png,     BinaryData::PresetDarkSave_pngSize,
        BinaryData::PresetDarkName_png,     BinaryData::PresetDarkName_pngSize, 150
    };
    static const Look light {
        BinaryData::PresetWhitePrev_png,     BinaryData::PresetWhitePrev_pngSize, BinaryData::PresetWhiteNext_png,
        BinaryData::PresetWhiteNext_pngSize, BinaryData::PresetWhiteSave_png,     BinaryData::PresetWhiteSave_pngSize,
        BinaryData::PresetWhiteName_png,     BinaryData::PresetWhiteName_pngSize, 200
    };
    return white ? light : dark;
}

// Without a manager the name is empty, which leaves the name button blank.
juce::String currentName(const NXPresetManager* manager)
{
    return manager != nullptr ? manager->getCurrentInfo().name : juce::String();
}
} // namespace

PresetComponentBase::PresetComponentBase(QOMParameterList* list, PresetType type, NXInstrument* instrument, bool white)
    : isWhite_(white), presetType_(type), paramList_(list)
{
    presetManager_ = presetManagerFor(list, type, instrument);
    const auto& look = lookFor(white);
    // Shared recipe for the three image buttons; the glow overlay is added in the white look
    // alone.
    auto small = [this, white](const char* data, int size, const juce::String& tip)
    {
        auto b = std::make_unique<FXClickButton>(this, data, size, true);
        if (white)
            b->glowImage_ = juce::ImageCache::getFromMemory(BinaryData::WindowButtonOverlay_png,
                                                            BinaryData::WindowButtonOverlay_pngSize);
        b->setTooltip(tip);
        return b;
    };
    prevButton_ = small(look.prev, look.prevSize, juce::translate("PresetPrev"));
    nextButton_ = small(look.next, look.nextSize, juce::translate("PresetNext"));
    saveButton_ = small(look.save, look.saveSize, juce::translate("PresetSave"));
    nameButton_ = std::make_unique<FXClickTextButton>(this, look.name, look.nameSize);
    if (white)
        nameButton_->setLookAndFeel(&NXLookAndFeelWhite::getDefault());
    else
        nameButton_->setLookAndFeel(&NXLookAndFeelV1::getDefault());
    nameButton_->hasTextColour_ = true;
    nameButton_->customTextColour_ = juce::Colour(white ? NXPalette::White::text : NXPalette::Image::text);
    nameButton_->setTooltip(juce::translate("PresetLoad"));
    // The casts give the list one element type, without which the loop could not deduce it from
    // two button classes.
    for (juce::Component* c :
         { static_cast<juce::Component*>(prevButton_.get()), static_cast<juce::Component*>(nameButton_.get()),
           static_cast<juce::Component*>(nextButton_.get()), static_cast<juce::Component*>(saveButton_.get()) })
        addAndMakeVisible(c);
}

PresetComponentBase::~PresetComponentBase()
{
    // The button does not own its look-and-feel. Detaching it first keeps the shared object free
    // of references from a dying component, which JUCE checks for when a look-and-feel is deleted.
    nameButton_->setLookAndFeel(nullptr);
}

void PresetComponentBase::resized()
{
    // Only the name button's width differs between the looks. Dark, with 150: next starts at 29 +
    // 150 + 3 = 182, save at 182 + 26 + 6 = 214, and the row ends at 240. White, with 200: 232,
    // 264 and 290. A bar narrower than that cuts off the save button.
    const auto& look = lookFor(isWhite_);
    prevButton_->setBounds(0, 0, 26, 26);
    nameButton_->setBounds(29, 0, look.nameWidth, 26);
    nextButton_->setBounds(29 + look.nameWidth + 3, 0, 26, 26);
    saveButton_->setBounds(29 + look.nameWidth + 3 + 26 + 6, 0, 26, 26);
}

void PresetComponentBase::showName(const juce::String& name)
{
    if (nameButton_->getButtonText() != name)
        nameButton_->setButtonText(name);
}

// ---------------------------------------------------------------------------------------------

PresetComponent::PresetComponent(QOMParameterList* list, PresetType type, NXInstrument* instrument)
    : PresetComponentBase(list, type, nullptr, false), instrument_(instrument)
{
    // Without a manager there is neither a browser nor a registration, and the other methods test
    // for both. The window gets the manager already found, so it does not look it up again.
    if (presetManager_ != nullptr)
    {
        loadingWindow_ = std::make_unique<NXPresetLoadingWindow>(this, list, type, presetManager_);
        presetManager_->addActionListener(this);
    }
    showCurrent();
}

PresetComponent::~PresetComponent()
{
    // Unregistering comes first, so that no manager message reaches a bar that is being taken
    // apart. The windows follow while the buttons still exist, since both were given this bar as
    // their listener or owner.
    if (presetManager_ != nullptr)
        presetManager_->removeActionListener(this);
    if (loadingWindow_ != nullptr)
        loadingWindow_->removeFromDesktop();
    loadingWindow_.reset();
    if (saveDialog_ != nullptr)
        saveDialog_->removeFromDesktop();
    saveDialog_.reset();
}

std::optional<juce::Point<int>> PresetComponent::mainDisplayCentre()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea.getCentre();
    // Falls back to the first display when none is marked as primary. With no display at all the
    // callers leave the window where it is.
    if (!displays.displays.isEmpty())
        return displays.displays.getReference(0).userArea.getCentre();
    return std::nullopt;
}

void PresetComponent::showDialog(PresetSaveDialog& dialog)
{
    // A missing parameter list counts as "not on top".
    dialog.setAlwaysOnTop(paramList_ != nullptr && paramList_->dialogsOnTop);
    dialog.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    dialog.setOpaque(WhiteComponent::needsOpaqueWindows());
    if (const auto centre = mainDisplayCentre())
        dialog.setCentrePosition(*centre);
    dialog.toFront(true);
    dialog.setVisible(true);
}

void PresetComponent::openBrowser()
{
    auto* window = loadingWindow_.get();
    // The window is null without a manager, and its content is null for a kind that has no body;
    // the click then does nothing.
    if (window == nullptr || window->content == nullptr)
        return;
    auto& body = *window->content;
    // The rescan has to come first: filtering before it would fill the table from the old folder
    // content.
    body.manager_.refreshContent();
    body.doFiltering();
    body.presetTree_.update(false);
    window->setAlwaysOnTop(paramList_ != nullptr && paramList_->dialogsOnTop);
    showBrowser(*window);
}

void PresetComponent::showBrowser(NXPresetLoadingWindow& window)
{
    // Placed before it becomes visible, so the window does not jump to the centre in front of the
    // user.
    if (const auto centre = mainDisplayCentre())
        window.setCentrePosition(*centre);
    window.setVisible(true);
    window.toFront(true);
}

void PresetComponent::buttonClickedWithManager(juce::Button* b)
{
    if (presetManager_ == nullptr)
        return;
    if (b == nextButton_.get() || b == prevButton_.get())
    {
        // The index is dropped because loadPreset works from the path and updates the current
        // preset itself. SamplesComponent::step needs the index, since it loads the file without
        // the manager.
        const auto [index, path] =
            b == nextButton_.get() ? presetManager_->getNextPreset() : presetManager_->getPrevPreset();
        juce::ignoreUnused(index);
        // loadPreset makes the file current only when it was applied.
        if (path.isNotEmpty())
            presetManager_->loadPreset(path);
        // Runs even when nothing was loaded, so the button shows what the manager holds as current
        // and not the preset that was aimed at.
        showCurrent();
    }
    else if (b == nameButton_.get())
        openBrowser();
    else if (b == saveButton_.get())
    {
        // Each click builds a new dialog. The old one leaves the desktop here and is destroyed by
        // the assignment below, so pointers to it must not be kept.
        if (saveDialog_ != nullptr)
            saveDialog_->removeFromDesktop();
        if (presetType_ == PresetGlobal)
            saveDialog_ = std::make_unique<GlobalPresetSaveDialog>(this, paramList_, presetType_, instrument_);
        else
            saveDialog_ = std::make_unique<FXPresetSaveDialog>(this, paramList_, presetType_);
        addChildComponent(*saveDialog_);
        showDialog(*saveDialog_);
    }
}

void PresetComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Needed for more than tidiness: while no save dialog exists its pointer is null, and a null
    // source would compare equal to it below.
    if (source == nullptr)
        return;
    // The casts compare the ChangeBroadcaster parts of the objects, which is the address the
    // callback receives.
    if (source == static_cast<juce::ChangeBroadcaster*>(loadingWindow_.get()) ||
        source == static_cast<juce::ChangeBroadcaster*>(saveDialog_.get()))
        showCurrent();
}

void PresetComponent::actionListenerCallback(const juce::String& message)
{
    // Other messages are ignored.
    if (message == "0")
        showCurrent();
}

void PresetComponent::showCurrent()
{
    // A preset "Warm" that is gone shows as "Warm", a space and the translated marker. The tooltip
    // is set in both cases, so the warning disappears once a present preset is current.
    const bool missing = presetManager_ != nullptr && presetManager_->isNamedPresetMissing();
    const auto name = currentName(presetManager_);
    showName(missing ? name + " " + juce::translate("PresetMissing") : name);
    nameButton_->setTooltip(missing ? juce::translate("PresetMissingTip") : juce::translate("PresetLoad"));
}

// ---------------------------------------------------------------------------------------------

SamplesComponent::SamplesComponent(QOMParameterList* list, NXInstrument* instrument)
    : PresetComponentBase(list, PresetTune, instrument, true), instrument_(instrument)
{
}

SamplesComponent::~SamplesComponent()
{
    removeAllChangeListeners();
}

std::vector<std::string> SamplesComponent::tuneSets() const
{
    std::vector<std::string> sets;
    if (instrument_ != nullptr)
        sets.push_back(instrument_->name);
    const auto& app = LocalAppInfo::getInstance();
    // Read again on each call, and loadPreset calls this each time, so a changed property counts
    // from the next load on.
    if (NXProperty::readKey("info", app.getAppName(), "HasCmInst").toString().equalsIgnoreCase("1"))
        sets.push_back(app.getCommonDBName());
    return sets;
}

bool SamplesComponent::loadPreset(const juce::String& path)
{
    // The path is tested as absolute first, because juce::File expects a full path. An empty path,
    // as from a step that found nothing, fails here too.
    if (!juce::File::isAbsolutePath(path) || !juce::File(path).existsAsFile())
        return false;
    auto* pool = NXSamplePool::getInstance();
    pool->loadTuning(path.toStdString());
    // Replaces the whole list; save later passes the same list to saveTuneFile. The pointers are
    // not owned by the bar.
    samples_ = pool->getTuneEnabledSamples(tuneSets());
    return !samples_.empty();
}

void SamplesComponent::updateDisplayedPresetName()
{
    if (paramList_ == nullptr)
        return;
    // The star marks unsaved edits: "Bright" with edits shows as "*Bright". If the path is empty
    // or its file is gone, the name is "Default" or "*Default".
    const juce::String prefix = paramList_->tuneFileSaved ? "" : "*";
    const auto& path = paramList_->tuneFilePath;
    const bool exists = juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
    showName(prefix + (exists ? juce::File(path).getFileNameWithoutExtension() : juce::String("Default")));
}

NXPrompter::FileRequest SamplesComponent::tuneRequest(const juce::String& title, bool saving) const
{
    NXPrompter::FileRequest request;
    request.title = title;
    // Without an absolute root folder the request keeps its default start.
    if (presetManager_ != nullptr && juce::File::isAbsolutePath(presetManager_->rootNode.path))
        request.start = juce::File(presetManager_->rootNode.path);
    // A tune file's extension is the name of the set it tunes.
    request.patterns = "*." + juce::String(instrument_ != nullptr ? instrument_->name : std::string());
    request.saving = saving;
    return request;
}

// Expects a parameter list; buttonClicked has checked for one. The callback holds its own copy of
// next, because the answer may arrive after this method has returned.
void SamplesComponent::guarded(std::function<void()> next)
{
    if (paramList_->tuneFileSaved)
    {
        next();
        return;
    }
    prompting_ = true;
    NXPrompter::get().ask({}, juce::translate("EditUnsavedWarning"), { "Yes", "No" },
                          NXPrompter::whileAlive(this,
                                                 [this, next](int answer)
                                                 {
                                                     // Cleared before next runs, not after: next may be
                                                     // chooseAndLoad, which sets the flag again for its
                                                     // chooser, and a later reset would let clicks
                                                     // through while that chooser is open.
                                                     prompting_ = false;
                                                     // The answer is the index of the button, so 0 is
                                                     // "Yes"; any other answer keeps the edits and loads
                                                     // nothing.
                                                     if (answer == 0)
                                                         next();
                                                 }));
}

void SamplesComponent::buttonClicked(juce::Button* b)
{
    // One question or chooser at a time: a second click while one is open is dropped.
    if (paramList_ == nullptr || presetManager_ == nullptr || prompting_)
        return;
    // Saving skips the unsaved-edit question, since it writes the edits and does not replace them.
    if (b == saveButton_.get())
        chooseAndSave();
    else if (b == nameButton_.get())
        guarded([this] { chooseAndLoad(); });
    else if (b == nextButton_.get() || b == prevButton_.get())
    {
        const bool forward = b == nextButton_.get();
        guarded([this, forward] { step(forward); });
    }
}

// The edits count as saved only once a file has replaced them: a load that fails leaves them in
// place, so they stay marked unsaved.
void SamplesComponent::step(bool forward)
{
    const auto [index, path] = forward ? presetManager_->getNextPreset() : presetManager_->getPrevPreset();
    if (!loadPreset(path))
        return;
    // Flag and path are set before updateDisplayedPresetName, which reads both. After stepping
    // from an edited "Bright" to "Soft", the button changes from "*Bright" to "Soft".
    paramList_->tuneFileSaved = true;
    paramList_->tuneFilePath = path;
    presetManager_->usePreset(index, true);
    updateDisplayedPresetName();
    sendChangeMessage();
}

void SamplesComponent::chooseAndLoad()
{
    prompting_ = true;
    NXPrompter::get().chooseFile(tuneRequest("Load Preset", false),
                                 NXPrompter::whileAlive(this,
                                                        [this](juce::File chosen)
                                                        {
                                                            prompting_ = false;
                                                            // An empty file means that the chooser was
                                                            // cancelled. Then, and after a failed load, path,
                                                            // flag and name stay as they were.
                                                            if (chosen == juce::File() ||
                                                                !loadPreset(chosen.getFullPathName()))
                                                                return;
                                                            paramList_->tuneFileSaved = true;
                                                            paramList_->tuneFilePath = chosen.getFullPathName();
                                                            updateDisplayedPresetName();
                                                            sendChangeMessage();
                                                        }));
}

void SamplesComponent::chooseAndSave()
{
    prompting_ = true;
    NXPrompter::get().chooseFile(
        tuneRequest("Save to", true),
        NXPrompter::whileAlive(this,
                               [this](juce::File chosen)
                               {
                                   prompting_ = false;
                                   if (chosen == juce::File())
                                       return;
                                   // The chooser asked about the name as typed; a file that the set's extension makes
                                   // is asked about here.
                                   const auto file = withSetExtension(chosen);
                                   // Saves at once if the name is unchanged or the extended name
                                   // is free. For a set "Abc", a typed "Bright" becomes
                                   // "Bright.Abc", and the question below comes up only if that
                                   // file exists.
                                   if (file == chosen || !file.exists())
                                   {
                                       save(file);
                                       return;
                                   }
                                   // The chooser's callback has already cleared the flag, so it is
                                   // set again for this second question.
                                   prompting_ = true;
                                   NXPrompter::get().ask("Warning", PresetSaveDialog::replaceText, { "Yes", "No" },
                                                         NXPrompter::whileAlive(this,
                                                                                [this, file](int answer)
                                                                                {
                                                                                    prompting_ = false;
                                                                                    if (answer == 0)
                                                                                        save(file);
                                                                                }));
                               }));
}

juce::File SamplesComponent::withSetExtension(const juce::File& chosen) const
{
    // Only a file whose extension is the set's name is found again: by the set's reopening, by
    // the previous and next buttons, by the chooser's pattern.
    const juce::String set(instrument_ != nullptr ? instrument_->name : std::string());
    // Compared with regard to case and without the dot. The set's name is appended, not swapped
    // in: for "Abc", "Bright.txt" becomes "Bright.txt.Abc". Without an instrument the name is
    // empty and the file stays as chosen.
    if (set.isEmpty() || chosen.getFileExtension().substring(1) == set)
        return chosen;
    return chosen.getSiblingFile(chosen.getFileName() + "." + set);
}

void SamplesComponent::save(const juce::File& file)
{
    // The list takes the path, the saved flag and tells the set's manager only when the write
    // worked; otherwise the edits stay unsaved and the user hears why.
    if (const auto saved = paramList_->saveTuneFile(file, samples_); saved.failed())
    {
        // The flag also covers the error message, so no button acts until it has been dismissed.
        prompting_ = true;
        NXPrompter::get().tell({}, "The tune file could not be saved. " + saved.getErrorMessage(),
                               NXPrompter::whileAlive(this, [this] { prompting_ = false; }));
        return;
    }
    // Rereads the flag and path from the list, which drops the star. Unlike a load, a save sends
    // no change message.
    updateDisplayedPresetName();
}
