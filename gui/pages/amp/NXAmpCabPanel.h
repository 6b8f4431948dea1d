#pragma once
// The amp page's cabinet view: the chosen speaker cabinet with the two microphones in front of it,
// and a five-column mixer of the amp module's channels (left and right microphone, room, DI,
// master), each with its header, name, pan (DI: delay) knob, meter, gain fader and switches.
//
// Every value is a parameter: changes go out through setParameterFromGUI (the cabinet through the
// list's own setParameter, which the host does not hear of), and the bound widgets bring changes
// made elsewhere back through their change messages. Message thread only; the channel meters'
// levels are atomics the audio thread publishes, and their on/off flags atomics it reads.

#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXCaptions.h"
#include "gui/toolkit/NXClickButton.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXStateButton.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class NXPluginExtAPI;
class NXSliderAndKnobLabel;
class QOMParameterList;

class NXAmpCabPanel : public juce::Component,
                      public juce::Button::Listener,
                      public juce::Slider::Listener,
                      public juce::ComboBox::Listener,
                      public juce::Label::Listener,
                      public juce::ChangeListener,
                      public NXAutomationControl
{
public:
    /** Microphone list position -> microphone model (`cabinetMic1Index`, `cabinetMic2Index`): dynamic, condenser,
        ribbon microphones grouped. */
    static const juce::Array<int> micMap_;
    /** Amp head (`ampTypeIndex`) -> the cabinet list position chosen with it. */
    static const juce::Array<int> defaultCabMap_;
    static constexpr int numCabinets = 7;
    static constexpr int numMicPositions = 8;

    NXAmpCabPanel(NXPluginExtAPI* api, QOMParameterList* list, NXSliderAndKnobLabel* valueLabel);
    ~NXAmpCabPanel() override;

    void visibilityChanged() override;
    void resized() override;
    void paintOverChildren(juce::Graphics& g) override;
    void buttonClicked(juce::Button* b) override;
    void sliderValueChanged(juce::Slider* s) override;
    void sliderDragStarted(juce::Slider* s) override;
    void sliderDragEnded(juce::Slider* s) override;
    void comboBoxChanged(juce::ComboBox* c) override;
    void labelTextChanged(juce::Label* l) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** The panel's refresh of `cabinetTypeIndex` while it holds that registration. */
    void update() override;
    /** Rebuilds the knobs a source gain fader drags along: the other faders whose link is on. */
    void updateLinkedSliders(NXKnob* knob);

    /** The mixer's captions: each column's upper knob (Pan, the DI's Delay) above it, its fader
        (Gain, the master's Master) below it. */
    std::vector<NXCaptions::Caption> captions() const;
    /** The short name of a cabinet: the part after its last "-". */
    static juce::String shortCabinetName(const juce::String& name);
    /** The list position standing for a microphone model, -1 for none. */
    static int micPositionOf(int model);

    std::vector<std::unique_ptr<juce::ImageComponent>> cabImages;
    std::vector<std::unique_ptr<juce::ImageComponent>> micImages;
    std::unique_ptr<NXClickButton> prevCabButton, nextCabButton;
    std::unique_ptr<juce::ImageComponent> mixerBackground;
    std::unique_ptr<juce::ImageComponent> roomIcon, diIcon;
    std::vector<std::unique_ptr<NXComboBoxV1>> selectors;
    std::vector<std::unique_ptr<juce::Label>> channelLabels;
    std::unique_ptr<NXKnob> leftMicPan, rightMicPan, roomPan, diDelay, masterPan;
    std::vector<std::unique_ptr<FXMeter>> meters;
    std::unique_ptr<NXKnob> leftMicGain, rightMicGain, roomGain, diGain, masterGain;
    std::vector<NXKnob*> panRow;
    std::vector<NXKnob*> gainRow;
    std::vector<std::unique_ptr<NXStateButton>> muteButtons, soloButtons;
    std::vector<std::unique_ptr<NXStateButton>> invertButtons, linkButtons;
    int currentCab = 0;

private:
    /** Selects microphone side s's list entry for the model its parameter holds, and its picture. */
    void showMicrophone(int side);
    void showMicPictures(int side);
    /** The cabinet step of the previous (-1) or next (+1) button. */
    void stepCabinet(int direction);
    /** Places cabinet picture i where the panel shows it. */
    void placeCabinet(int i);
    /** Switches the four source channels' metering on or off; off also resets their levels. */
    void setChannelMetering(bool on);

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXSliderAndKnobLabel* valueLabel;
};
