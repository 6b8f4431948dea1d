#pragma once
// The riff page: the note grid in its frame, the row of controls that edit the selected notes'
// attributes above it, and the bottom bar with the file and edit menus, the edit tools, feedback,
// metronome and insert velocity, the dice, legato and restrict commands, the riff transport and the
// tempo, time-signature and quantize controls. It opens the riff browser, the save dialog, the
// dice panel and the bend editor.
//
// Threads: message thread only. The page never writes the riff the audio thread plays and never
// takes a lock the audio thread takes: note edits go through the grid, which edits its own copy
// and publishes it; the page's own changes of the riff (tempo, measures, signature, quantize, a
// save's mark, an import) are made on a copy and handed over with NXRiffer::publishRiff. Transport
// and riff loads are controller commands; parameters go through setParameterFromGUI. Every
// question, file chooser and message goes through the prompter; its continuations do nothing once
// the page is gone.

#include "music/NXRiff.h"
#include <array>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <optional>

class FXClickButton;
class FXComboBox;
class FXStateButton;
class NXBendMap;
class NXExportClickButton;
class NXLabel;
class NXPluginController;
class NXPluginExtAPI;
class NXPopUpClickButtonV1;
class NXRiffDicePanelV2;
class NXRiffLoadWindowV1;
class NXRiffMapV2;
class NXRiffSaveWindowV1;
class NXRiffViewerV2;
class NXRiffer;
class NXSimpleComboBox;
class NXTextSlider;
class QOMParameterList;

class NXRiffPanelV2 : public juce::Component,
                      public juce::ChangeListener,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::ComboBox::Listener
{
public:
    enum FileOperation
    {
        loadOperation = 1,
        saveOperation,
        saveAsOperation,
        importMidiOperation,
        exportMidiOperation
    };

    /** The file command texts; entry 0 is offered nowhere. */
    static const juce::StringArray fileMenuItem_;
    /** The edit tool each of the six tool buttons chooses. */
    static constexpr std::array<int, 6> toolOfButton { 0, 1, 2, 3, 6, 7 };
    /** Where the dice panel and the bend editor open, from the page's top-left corner. */
    static constexpr juce::Point<int> diceOffset { 500, -249 };
    static constexpr juce::Point<int> bendOffset { 500, -177 };
    /** The riff tempo the page keeps and saves. */
    static constexpr int minimumTempo = 1;
    static constexpr int maximumTempo = 300;

    NXRiffPanelV2(NXRiffer& riffer, NXPluginExtAPI* api, QOMParameterList* list, NXPluginController* controller,
                  juce::AudioProcessorEditor* editor);
    ~NXRiffPanelV2() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;

    /** Shows the riffer's current riff again: name, measures, tempo, grid; the selection is emptied. */
    void riffChanged();
    /** The host tempo the parameter list holds, in the label shown while the riff follows the host. */
    void showHostTempo();
    /** Shows, places and fills the attribute controls for the grid's selection. */
    void checkMapStatus();
    /** Shows the host-tempo controls while the riff follows the host, the riff's own otherwise. */
    void syncChanged();
    void fileOperation(int operation);
    /** The save dialog's result: greater than 0 after a save. */
    static void riffSaved(int result, NXRiffPanelV2* page);

    /** The tempo the save dialog starts with: the host's while the riff follows it, else the riff's. */
    int saveAsTempo() const;
    /** Whether a riff names a folder and a file name it can be saved under as it stands. */
    static bool hasSavablePlace(const NXRiff& riff);
    /** Exports the riffer's MIDI file onto a file the user chose: through a temporary file beside it,
        so a failed copy leaves the old file; an error message tells the user. */
    void exportTo(const juce::File& temporary, const juce::File& destination);

    /** Puts a pop-up window on the desktop (tests keep them off it: no display). */
    std::function<void(juce::Component&, int styleFlags)> putOnDesktop;

    juce::Image backgroundImage, dividerImage;
    std::unique_ptr<NXBendMap> bendMap;
    std::unique_ptr<NXRiffLoadWindowV1> riffLoadWindow;
    std::unique_ptr<NXRiffSaveWindowV1> riffSaveWindow;
    std::unique_ptr<NXRiffDicePanelV2> dicePanel;
    std::unique_ptr<NXLabel> riffNameLabel;
    std::unique_ptr<juce::ImageComponent> pitchIcon, velocityIcon, offVelocityIcon, strumTimeIcon, vibratoRangeIcon,
        bendIcon, durationIcon;
    std::unique_ptr<FXComboBox> pitchBox, directionBox, articulationBox, fxBox, legatoBox, chordRootBox, chordTypeBox,
        chordPosBox, vibratoRateBox, bendTypeBox;
    std::unique_ptr<NXTextSlider> velocitySlider, offVelocitySlider, strumTimeSlider, vibratoRangeSlider,
        durationSlider;
    std::unique_ptr<FXClickButton> bendEditorButton;
    std::unique_ptr<juce::ImageComponent> measuresIcon;
    std::unique_ptr<NXSimpleComboBox> measuresBox;
    std::unique_ptr<NXExportClickButton> exportButton;
    std::unique_ptr<juce::PopupMenu> fileMenu;
    std::unique_ptr<NXPopUpClickButtonV1> fileButton, editButton;
    std::array<std::unique_ptr<FXStateButton>, 6> toolButtons;
    std::unique_ptr<FXStateButton> feedbackButton, metronomeButton;
    std::unique_ptr<juce::ImageComponent> insertVelocityIcon;
    std::unique_ptr<NXTextSlider> insertVelocitySlider;
    std::unique_ptr<FXClickButton> fixVelocityButton, diceButton, legatoButton, restrictButton, prevRiffButton,
        nextRiffButton;
    std::unique_ptr<FXStateButton> playButton, syncButton;
    std::unique_ptr<juce::ImageComponent> tempoIcon;
    std::unique_ptr<NXLabel> hostBpmLabel;
    std::unique_ptr<NXTextSlider> riffBpmSlider;
    std::unique_ptr<FXComboBox> globalTimeSigBox, riffTimeSigBox, globalQuantizeBox, riffQuantizeBox;

    NXRiffer& riffer;
    /** The riff's version when the user agreed to drop its unsaved edits for a load. */
    std::optional<uint32_t> unsavedDropAgreedAt;
    std::unique_ptr<NXRiffViewerV2> riffViewer;
    NXRiffMapV2* riffMap = nullptr;
    NXPluginExtAPI* extAPI;
    QOMParameterList* paramList;
    NXPluginController* controller;

private:
    void buildAttributeControls();
    void buildBottomBar();
    void buildTempoControls();
    juce::ImageComponent& addIcon(std::unique_ptr<juce::ImageComponent>& icon, const char* data, int size,
                                  bool visible);
    void queueCommand(int code);
    /** Runs next at once for a saved riff; else after a "Yes" to the unsaved-riff question, and
        refused after any other answer. */
    void unlessUnsavedRefused(std::function<void()> next, std::function<void()> refused = {});
    /** Empties the selection and fits the grid to the riffer's current length. */
    void refitGrid();
    /** Changes the current riff on a copy and hands the copy over; modified: an undo step. */
    void editRiff(const std::function<void(NXRiff&)>& change, bool modified);
    /** The riffer takes a quantize level; with rescale the notes keep their musical time. */
    void changeQuantize(int level, bool rescale);
    /** The riffer's clock restarts at the pace of the riff's tempo (the host's while synced). */
    void restartClock();
    bool synced() const;
    double hostTempo() const;
    void openBendEditor();
    void openDicePanel();
    void loadRiff();
    void saveRiff();
    /** Writes the current riff to its file and marks it saved, or says why it could not. */
    void writeRiff();
    static juce::File riffFileOf(const NXRiff& riff);
    void saveRiffAs();
    void importMidi();
    void exportMidi();
    void showError(const juce::String& message);
    void presentPopup(juce::Component& popup, juce::Point<int> offset);
};
