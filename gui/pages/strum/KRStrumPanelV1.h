#pragma once
// The strummer page: the strum controls (mode, strum time, body resonance or mute depth, stroke
// noise, humanisation) on the left, the 24-chord bank with its fingerboard on which a voicing is
// drawn in the middle, and the SEQ step sequencer with its eight patterns on the right.
//
// Threads: message thread only. Controls write their parameters through setParameterFromGUI;
// transport and pattern-file requests go to the audio thread as controller commands; the row keys
// go through the controller's MIDI queue. The page never takes a lock the audio thread takes: the
// grid edits the page's own copy of the current pattern, which the parameter list hands to the
// sequencer whole (publishPattern); a drawn chord is the message thread's copy, handed to the
// strummer through the chord's mailbox (publishChord). Its 100 ms timer reads the controller's
// pattern-loaded and grid flags (which the audio and message threads raise) and nothing else.

#include "music/NXSEQPattern.h"
#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class FXClickButton;
class FXComboBox;
class FXLabel;
class FXStateButton;
class KRLocalPluginController;
class NXChordMap;
class NXExportClickButton;
class NXIndexButton;
class NXKnob;
class NXMIDIClickButton;
class NXPluginExtAPI;
class NXPopUpClickButtonV1;
class NXPopUpIndexButton;
class NXRadioButton;
class NXRadioButtonManager;
class NXSequencer;
class NXStrumSEQMap;
class NXTextSlider;
class QOMMainPanel;
class QOMParameterList;
class KRStrumFileWindows;
struct NXChordV1;

class KRStrumPanelV1 : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public juce::Slider::Listener,
                       public juce::ComboBox::Listener,
                       private juce::Timer
{
public:
    /** Tooltips of the fourteen row buttons, of the eight pattern buttons and the two texts of the
        chord page button. */
    static const juce::StringArray seqIconTips_;
    static const juce::StringArray patternTips_;
    static const juce::StringArray chordPageNames_;

    /** What the page needs of the window around it; any of these may be empty (tests). */
    struct EditorHooks
    {
        std::function<QOMMainPanel*()> mainPage;
        std::function<juce::Component*()> pick;
        std::function<void()> showRiffPage;
    };

    KRStrumPanelV1(NXPluginExtAPI* api, QOMParameterList* list, KRLocalPluginController* controller, EditorHooks hooks,
                   NXSequencer& sequencer, const int* openStringNotes);
    ~KRStrumPanelV1() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    /** Shows the current pattern again: its copy, the labels and the grid's width. */
    void patternChanged();
    void seqSyncChanged();
    void chordModeChanged();
    /** The save windows' results (greater than 0: saved). */
    static void chordSaved(int result, KRStrumPanelV1* page);
    static void patternSaved(int result, KRStrumPanelV1* page);

    /** The controller's refresh flags this page serves: a loaded pattern, the sequencer's step. */
    void serveRefreshFlags();

    /** The chord the map shows: the current slot's, or the detected chord in detect mode. */
    NXChordV1* selectedChord() const;
    int currentChordSlot() const;
    int currentPatternSlot() const;
    bool isOn(int id) const;

    NXPluginExtAPI* pluginApi;
    QOMParameterList* paramList;
    KRLocalPluginController* controller;
    EditorHooks editor;
    NXSequencer& sequencer;
    const int* openNotes;

    juce::Image backgroundImage;
    /** The current pattern as this page edits it; published whole after every edit. */
    NXSEQPattern editedPattern;

    // Strum controls.
    std::unique_ptr<FXStateButton> strumModeSwitch, strumTimeModeSwitch, adsrSwitch;
    std::unique_ptr<NXKnob> strumTimeKnob, bodyKnob, muteKnob, noiseKnob, humAllKnob, humEachKnob, humVelKnob;
    std::unique_ptr<NXTextSlider> strumTimeValue, bodyValue, muteValue, noiseValue, humAllValue, humEachValue,
        humVelValue;

    // Chord bank.
    std::unique_ptr<NXRadioButtonManager> slotGroup, mapPageGroup, patternGroup;
    std::unique_ptr<juce::Viewport> chordViewport;
    NXChordMap* chordMap = nullptr;
    std::array<std::unique_ptr<NXRadioButton>, 2> mapPageButtons;
    std::array<std::unique_ptr<NXRadioButton>, 24> slotButtons;
    /** Row 24 is the detected chord. */
    std::array<std::unique_ptr<NXPopUpIndexButton>, 25> rootButtons, typeButtons, positionButtons;
    std::unique_ptr<NXPopUpIndexButton> bassButton, trebleButton;
    std::unique_ptr<juce::ImageComponent> detectPanel;
    std::unique_ptr<FXStateButton> chordModeSwitch;
    std::unique_ptr<FXComboBox> transposeBox;
    std::unique_ptr<FXClickButton> loadBankButton, saveBankButton;
    std::unique_ptr<NXIndexButton> chordPageButton;

    // SEQ.
    std::unique_ptr<FXLabel> patternNumberLabel, gridInfoLabel, patternNameLabel, patternTimingLabel;
    std::array<std::unique_ptr<NXMIDIClickButton>, 14> rowButtons;
    std::unique_ptr<NXStrumSEQMap> grid;
    std::unique_ptr<NXPopUpClickButtonV1> copyButton;
    juce::PopupMenu copyMenu;
    std::unique_ptr<FXClickButton> clearButton, loadPatternButton, savePatternButton, previousButton, nextButton,
        convertButton;
    std::unique_ptr<NXTextSlider> defaultVelocityField;
    std::unique_ptr<FXStateButton> seqPlaySwitch, seqSyncSwitch;
    std::unique_ptr<juce::ImageComponent> syncPicture, velocityPicture;
    std::unique_ptr<FXLabel> tempoLabel;
    std::unique_ptr<NXExportClickButton> dragButton;
    std::array<std::unique_ptr<NXRadioButton>, 8> patternButtons;
    std::unique_ptr<NXKnob> swingKnob, quantizeKnob, timeSignatureKnob;
    std::unique_ptr<NXTextSlider> swingValue;
    std::unique_ptr<FXComboBox> quantizeBox, timeSignatureBox;

    /** The chord-bank and pattern browser and save windows. */
    std::unique_ptr<KRStrumFileWindows> fileWindows;

private:
    void timerCallback() override;
    void buildStrumControls();
    void buildChordBank();
    void buildSequencer();
    void queueCommand(int code);
    void showChordPage(int page);
    /** Hands the page's copy of the current pattern to the sequencer. */
    void publishPattern();
    /** A grid edit or clear: the pattern is no longer its file. */
    void markPatternUnsaved();
    void chordMapEdited();
    void chordPopupClicked(NXPopUpIndexButton* button, int row, int part);
    void seqPlayClicked();
    void copyFromPattern(int item);
    void clearPattern();
    void convertToRiff();
    void loadChordBank();
    void loadPattern();
    void fitGrid();
    juce::Slider* partnerOf(juce::Slider* slider) const;
    void sendSliderValue(juce::Slider* slider);
};
