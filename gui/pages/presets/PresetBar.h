#pragma once
// The preset bars: PresetComponentBase owns the previous, name, next and save buttons of one preset
// kind in the dark page look or the white dialog look; PresetComponent steps through the kind's
// presets, opens its browser window and the save dialog; SamplesComponent is the sample editor's bar
// of sample tune files, which guards unsaved tune edits before every load. Message thread only.

#include "gui/pages/presets/NXPresetLoadingWindow.h"
#include "gui/pages/presets/PresetSaveDialog.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXPrompter.h"
#include "state/PresetInfo.h"
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>
#include <vector>

class NXInstrument;
class NXPresetManager;
class NXSample;
class QOMParameterList;

class PresetComponentBase : public juce::Component, public juce::Button::Listener
{
public:
    PresetComponentBase(QOMParameterList* list, PresetType type, NXInstrument* instrument, bool white);
    ~PresetComponentBase() override;
    void resized() override;

    /** Shows a name on the name button (repainted only when it changed). */
    void showName(const juce::String& name);

    std::unique_ptr<FXClickButton> prevButton_;
    std::unique_ptr<FXClickButton> nextButton_;
    std::unique_ptr<FXClickTextButton> nameButton_;
    std::unique_ptr<FXClickButton> saveButton_;
    const bool isWhite_;
    const PresetType presetType_;
    QOMParameterList* paramList_ = nullptr;
    NXPresetManager* presetManager_ = nullptr;
};

class PresetComponent : public PresetComponentBase, public juce::ChangeListener, public juce::ActionListener
{
public:
    PresetComponent(QOMParameterList* list, PresetType type, NXInstrument* instrument);
    ~PresetComponent() override;

    void buttonClicked(juce::Button* b) override { buttonClickedWithManager(b); }
    void buttonClickedWithManager(juce::Button* b);
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** The manager's current preset changed (a restored state, a step elsewhere): shows it. */
    void actionListenerCallback(const juce::String& message) override;

    std::unique_ptr<PresetSaveDialog> saveDialog_;
    /** The browser of this bar's kind: built hidden with the bar, on the desktop from its first
        showing, rescanned and refiltered on every opening. */
    std::unique_ptr<NXPresetLoadingWindow> loadingWindow_;
    NXInstrument* instrument_ = nullptr;

    /** The centre of the main display's user area, or nothing when there is no display. */
    static std::optional<juce::Point<int>> mainDisplayCentre();

protected:
    /** Puts a new save dialog on the desktop, borderless, centred and in front. */
    virtual void showDialog(PresetSaveDialog& dialog);
    /** Shows the browser centred and in front. */
    virtual void showBrowser(NXPresetLoadingWindow& window);

private:
    void openBrowser();
    /** The current preset's name, and says so when a restored state named a preset that is gone. */
    void showCurrent();
};

class SamplesComponent : public PresetComponentBase, public juce::ChangeBroadcaster
{
public:
    SamplesComponent(QOMParameterList* list, NXInstrument* instrument);
    ~SamplesComponent() override;

    void buttonClicked(juce::Button* b) override;
    /** Applies a tune file; true when the set has samples to tune afterwards. */
    bool loadPreset(const juce::String& path);
    void updateDisplayedPresetName();
    /** The sets whose tune-enabled samples the bar lists: the current set and the common one. */
    std::vector<std::string> tuneSets() const;

    NXInstrument* instrument_ = nullptr;
    std::vector<NXSample*> samples_;

private:
    /** Runs next after the unsaved-edit question was answered "Yes", or at once without edits. */
    void guarded(std::function<void()> next);
    void step(bool forward);
    void chooseAndLoad();
    void chooseAndSave();
    /** The chosen file with the set's name as its extension (added when it has another one). */
    juce::File withSetExtension(const juce::File& chosen) const;
    void save(const juce::File& file);
    /** A chooser in the set's tune folder for the set's tune files. */
    NXPrompter::FileRequest tuneRequest(const juce::String& title, bool saving) const;

    bool prompting_ = false;
};
