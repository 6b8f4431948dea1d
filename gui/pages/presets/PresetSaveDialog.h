#pragma once
// The small white windows in which the user names and describes the current settings and writes
// them as a preset file: PresetSaveDialog holds the folder, name, author and category fields, the
// folder chooser, the name checks and the question before replacing a file; its subclasses write
// effect and amp presets (FXPresetSaveDialog) or global presets (GlobalPresetSaveDialog, with the
// Dist and Type boxes). Every question and message goes through the prompter, so a host's message
// thread never waits in a modal loop. Message thread only.

#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXAlertWindow.h"
#include "gui/toolkit/NXSimpleComboBox.h"
#include "state/PresetInfo.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <memory>

class NXPresetManager;
class NXInstrument;
class QOMParameterList;

/** The manager that serves a preset kind: null for the effects chain and for unknown kinds; the
    tune kind takes the manager of the instrument's current sample set. */
NXPresetManager* presetManagerFor(QOMParameterList* list, PresetType type, NXInstrument* instrument);
/** The tune-file manager of the instrument's current sample set, or null for a set that is not one
    of the supported sets. */
NXPresetManager* getTuneFileManager(QOMParameterList* list, NXInstrument* instrument);

class PresetSaveDialog : public WhiteComponent, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    /** The distance between two rows of fields, here and in the dialogs built on this one. */
    static constexpr int rowStep = 36;

    PresetSaveDialog(juce::ChangeListener* listener, QOMParameterList* list, PresetType type);
    ~PresetSaveDialog() override;

    void buttonClicked(juce::Button* b) override;
    /** Writes the file; true on success. */
    virtual bool savePreset(const juce::String& path) = 0;

    /** Why a typed name cannot be a file name, or an empty string when it can. */
    static juce::String nameProblem(const juce::String& name);

    static constexpr const char* emptyNameText = "Name cannot be empty.";
    static constexpr const char* forbiddenNameText = "Name cannot contain /\\:*.?\"<>|";
    static constexpr const char* replaceText = "The file is already existed, are you sure you want to replace it?";
    static constexpr const char* failedText =
        "Failed to save the preset, please check if the specified directory does exist on the file system!";

    juce::String title_;
    std::unique_ptr<FXClickTextButton> browseButton_;
    std::unique_ptr<FXClickTextButton> saveButton_;
    std::unique_ptr<NXSimpleComboBox> categoryBox_;
    std::unique_ptr<FXLabelWhite> authorLabel_;
    std::unique_ptr<FXLabelWhite> nameLabel_;
    std::unique_ptr<FXClickButton> closeButton_;
    NXPresetManager* presetManager_ = nullptr;
    QOMParameterList* paramList_ = nullptr;
    PresetType presetType_;
    juce::String extension_;
    juce::String folder_;
    std::unique_ptr<juce::Component> titleIcon_;
    juce::String presetName_;
    juce::String savePath_;

protected:
    /** The layout and painting both subclasses share; global adds its two rows. */
    void layOut(juce::Component* distBox, juce::Component* typeBox);
    void paintCaptions(juce::Graphics& g, bool global);
    void setTitleIcon(const char* data, int size);

private:
    void save();
    void browse();
    void write();

    /** A question or chooser of this dialog is open: further clicks of Save and Browse wait for it. */
    bool prompting_ = false;
};

class FXPresetSaveDialog : public PresetSaveDialog
{
public:
    FXPresetSaveDialog(juce::ChangeListener* listener, QOMParameterList* list, PresetType type);
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool savePreset(const juce::String& path) override;
};

class GlobalPresetSaveDialog : public PresetSaveDialog
{
public:
    GlobalPresetSaveDialog(juce::ChangeListener* listener, QOMParameterList* list, PresetType type,
                           NXInstrument* instrument);
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool savePreset(const juce::String& path) override;

    static const juce::StringArray distStrings_;
    static const juce::StringArray typeStrings_;
    /** Sample-set suffix (lower case) to the label global presets store as "Lib". */
    static const std::map<juce::String, juce::String>& dbTypeMap_;

    NXInstrument* instrument_ = nullptr;
    std::unique_ptr<NXSimpleComboBox> distBox_;
    std::unique_ptr<NXSimpleComboBox> typeBox_;
};
