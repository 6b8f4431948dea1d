#pragma once
// The instrument page: articulation key-switch buttons that show the guitar logic's articulation,
// the mixer and sound controls, the capo (which also moves the fretboard's capo mark), the playing
// switches, the bend and vibrato wheels, the on-screen keyboard coloured by what each key does, and
// the output meter. Controls write their parameters through setParameterFromGUI; the key switches
// travel to the audio thread through the controller's MIDI queue. Message thread only; the guitar
// logic's articulation and capo-key state are atomics the audio thread writes.

#include "gui/toolkit/NXMidiKeyboard.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXBender;
class NXComboBoxV1;
class NXIndexButton;
class NXInstrument;
class NXKnob;
class NXPeakMeterV1;
class NXPluginExtAPI;
class NXStateButton;
class NXTextSlider;
class QOMFretBoard;
class QOMParameterList;

/** What the main page needs of the editor: the fretboard view its capo controls move. The editor
    builds the page before the fretboard, so the view may be missing (null) for a while. */
class QOMFretBoardOwner
{
public:
    virtual ~QOMFretBoardOwner() = default;
    virtual QOMFretBoard* getFretBoard() = 0;
};

class QOMMainPanel : public juce::Component,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener
{
public:
    static constexpr int numKeys = 84;
    /** Key tooltips while strum mode is on: plain texts, entry i for note 24 + i. */
    static const juce::String strumTips_[numKeys];
    /** Key tooltips while strum mode is off, as translation keys; each page shows its own
        translation of them (soloTips()). */
    static const juce::String soloTips_[numKeys];
    /** Translation keys of the tooltips of the three noise-gain knobs and their value fields. */
    static const juce::String gainSliderTooltip[3];
    /** Key ranges of the nine key types by which the keyboard colours its keys. */
    static const NXKeyRangeTable& midiKeyRange_;

    QOMMainPanel(NXPluginExtAPI* api, QOMParameterList* list, QOMFretBoardOwner* editor, NXInstrument* instrument);
    ~QOMMainPanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    /** Shows the guitar logic's articulation on the buttons and picks the keyboard's colour mode. */
    void checkKeyboardState();

    /** This page's translation of the solo key tooltips (the strum page switches the keyboard
        between these and strumTips_). */
    const juce::String* soloTips() const noexcept { return soloTipTexts.data(); }

    NXPluginExtAPI* pluginApi;
    QOMParameterList* paramList;
    QOMFretBoardOwner* editorRef;
    NXInstrument* instrumentRef;

    juce::Image backgroundImage, overlayImage, meterScaleImage;

    std::unique_ptr<NXStateButton> sustainButton, harmonicButton, palmMuteButton, slideInOutButton, legatoSlideButton,
        hammerPullButton, slideGuitarButton;
    std::unique_ptr<NXKnob> mic1Knob;
    std::unique_ptr<NXTextSlider> mic1Value;
    std::unique_ptr<NXKnob> mic2Knob;
    std::unique_ptr<NXTextSlider> mic2Value;
    std::unique_ptr<NXKnob> masterKnob;
    std::unique_ptr<NXTextSlider> masterValue;
    std::unique_ptr<NXKnob> panKnob;
    std::unique_ptr<NXTextSlider> panValue;
    std::unique_ptr<NXKnob> widthKnob;
    std::unique_ptr<NXTextSlider> widthValue;
    std::unique_ptr<NXStateButton> doublingSwitch;
    std::array<std::unique_ptr<NXKnob>, 3> gainKnobs;
    std::array<std::unique_ptr<NXTextSlider>, 3> gainValues;
    std::unique_ptr<NXStateButton> fretSoundSwitch;
    std::unique_ptr<NXKnob> capoKnob;
    std::unique_ptr<NXTextSlider> capoValue;
    std::unique_ptr<NXBender> bender;
    std::unique_ptr<NXKnob> vibratoWheel;
    std::unique_ptr<NXMidiKeyboardComponent> keyboard;
    std::unique_ptr<NXPeakMeterV1> peakMeter;
    std::unique_ptr<NXStateButton> openStringFirstSwitch;
    std::unique_ptr<NXStateButton> holdPedalSwitch;
    std::unique_ptr<NXIndexButton> playModeSwitch;
    std::unique_ptr<NXIndexButton> autoLegatoSwitch;
    std::unique_ptr<NXStateButton> strokeNoiseSwitch;
    std::unique_ptr<NXIndexButton> accentModeSwitch;
    std::unique_ptr<NXComboBoxV1> soundModeBox;
    std::unique_ptr<NXIndexButton> capoLogicSwitch;

private:
    /** The seven articulation buttons with their key-switch notes, sustain (24) first. */
    std::array<std::pair<NXStateButton*, int>, 7> articulationButtons() const;
    /** The other member of a knob / value-field pair, or null. */
    juce::Slider* partnerOf(juce::Slider* slider) const;
    void buildKeyboard();

    std::array<juce::String, numKeys> soloTipTexts;
};
