#pragma once
// The settings window: six pages (System, MIDI, Sample, Riffer, Display, About) behind a row of
// picture tabs in a white, draggable frame. It keeps no settings of its own: each page reads the
// parameter list, the settings file "info" and the engine when it is built and writes every change
// back at once, so a window built anew always shows the current state. The editor builds it when its
// settings button opens it and deletes it on the change message its close button sends.
//
// Threads: message thread only. The System page reads the engine's voice count and memory as
// atomics on its timer; nothing here waits for or locks against the audio thread.

#include "gui/toolkit/NXAlertWindow.h"
#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class FXClickButton;
class FXClickTextButton;
class FXComboBox;
class FXStateButton;
class NXADSRCurve;
class NXRadioButtonManager;
class NXInstrument;
class NXMultipleSlidersV1;
class NXParameterList;
class NXPluginController;
class NXPluginExtAPI;
class NXRadioButton;
class NXSimpleComboBox;
class NXSimpleStateButton;
class NXSliderH;
class NXStateButton;
class NXTextSlider;
class QOMParameterList;

class NXSettingsPanelV1 : public WhiteComponent, public juce::Button::Listener, public juce::ChangeBroadcaster
{
public:
    class SystemPage;
    class MidiPage;
    class SamplePage;
    class RifferPage;
    class DisplayPage;
    class AboutPage;

    static constexpr int numPages = 6;
    static constexpr int width = 620;
    static constexpr int height = 540;

    NXSettingsPanelV1(NXPluginExtAPI* api, NXParameterList* list, NXInstrument* instrument,
                      NXPluginController* controller, int unused = 0);
    ~NXSettingsPanelV1() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    /** The system's close request on the desktop window: the same as the close button. */
    void userTriedToCloseWindow() override;

    /** The page at a tab index (0 System ... 5 About). */
    juce::Component* page(int index) const;

    juce::Image titleImage;
    juce::Component* currentPage = nullptr;
    std::unique_ptr<SystemPage> systemPage;
    std::unique_ptr<MidiPage> midiPage;
    std::unique_ptr<SamplePage> samplePage;
    std::unique_ptr<RifferPage> rifferPage;
    std::unique_ptr<DisplayPage> displayPage;
    std::unique_ptr<AboutPage> aboutPage;
    std::array<std::unique_ptr<NXStateButton>, numPages> tabButtons;
    std::unique_ptr<FXClickButton> closeButton;
};

/** What every settings page shares: the page's light ground, its group boxes and captions in the
    white look's text font; dragging its empty parts moves the window. */
class NXSettingsPageBase : public DraggableComponent
{
public:
    explicit NXSettingsPageBase(juce::Component* window) : DraggableComponent(window) {}

    /** Fills the page and outlines the group boxes (given by their top and height). */
    static void paintGround(juce::Graphics& g, std::initializer_list<std::pair<float, float>> boxes);
    /** Sets the caption font and colour of the current language. */
    static void useCaptionFont(juce::Graphics& g);
    /** A translated caption, shortened with an ellipsis when too long. */
    static void caption(juce::Graphics& g, const char* key, int x, int y, int w, int h,
                        juce::Justification justification = juce::Justification::centredLeft);
    /** The caption of a slider's row: from x up to a little before the slider's track, on two
        lines rather than run into it. */
    static void sliderCaption(juce::Graphics& g, const char* key, int x, const juce::Component& slider);
    /** The unit of a read-out's value, written right of it. */
    static void unitBeside(juce::Graphics& g, const juce::Component& readout, const juce::String& unit);
    /** Writes a key of the settings file "info" (nothing when the file does not exist). */
    static void writeInfo(const juce::String& key, const juce::String& value);

protected:
    /** A slider and its number field on one parameter: the moved one sends the value once, the
        other follows without notification. */
    void addSliderPair(juce::Slider* slider, juce::Slider* field) { sliderPairs.push_back({ slider, field }); }
    /** The other half of a pair, or null. */
    juce::Slider* partnerOf(juce::Slider* slider) const;
    /** A pair member moved: sends its value and moves its partner; false for other sliders. */
    bool movePair(NXPluginExtAPI& api, juce::Slider* slider);
    void beginPairGesture(NXPluginExtAPI& api, juce::Slider* slider);
    void endPairGesture(NXPluginExtAPI& api, juce::Slider* slider);
    /** A pair member took a value from elsewhere (host, preset): its partner follows and nothing is
        sent back; false when the source is no pair member. */
    bool followRefresh(juce::ChangeBroadcaster* source);

private:
    std::vector<std::pair<juce::Slider*, juce::Slider*>> sliderPairs;
};

class NXSettingsPanelV1::SystemPage : public NXSettingsPageBase,
                                      public juce::Button::Listener,
                                      public juce::Slider::Listener,
                                      public juce::ComboBox::Listener,
                                      public juce::ChangeListener,
                                      public juce::Timer
{
public:
    SystemPage(juce::Component* window, NXPluginExtAPI* api, NXParameterList* list, NXInstrument* instrument);
    ~SystemPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox*) override {}
    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /** The memory read-out's text: megabytes with two decimals and "MB". */
    static juce::String memoryText(float megabytes);

    NXPluginExtAPI* api;
    NXInstrument* instrument;
    std::unique_ptr<FXClickTextButton> browseButton;
    std::unique_ptr<juce::Label> pathLabel;
    std::unique_ptr<NXSliderH> masterTuneSlider;
    std::unique_ptr<NXTextSlider> masterTuneText;
    std::unique_ptr<NXSliderH> maxVoicesSlider;
    std::unique_ptr<NXTextSlider> maxVoicesText;
    std::unique_ptr<juce::Label> voicesLabel;
    std::unique_ptr<juce::Label> memoryLabel;
    std::unique_ptr<NXSliderH> bendRangeSlider;
    std::unique_ptr<NXTextSlider> bendRangeText;
    std::unique_ptr<NXSliderH> modRangeSlider;
    std::unique_ptr<NXTextSlider> modRangeText;
    std::unique_ptr<NXSliderH> modRateSlider;
    std::unique_ptr<NXTextSlider> modRateText;
    std::unique_ptr<FXStateButton> pedalNoiseButton;
    std::unique_ptr<FXStateButton> polyBendButton;
    std::unique_ptr<FXStateButton> advBendButton;
    std::unique_ptr<FXStateButton> autoModButton;
};

class NXSettingsPanelV1::MidiPage : public NXSettingsPageBase,
                                    public juce::Button::Listener,
                                    public juce::Slider::Listener,
                                    public juce::ComboBox::Listener,
                                    public juce::ChangeListener
{
public:
    MidiPage(juce::Component* window, NXPluginExtAPI* api, NXParameterList* list, NXInstrument* instrument);
    ~MidiPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    static constexpr int numStrings = 6;

    std::unique_ptr<NXSimpleStateButton> midiOutButton;
    std::array<std::unique_ptr<NXRadioButton>, 2> exportModeButtons;
    std::unique_ptr<NXSimpleStateButton> guitarModeButton;
    std::unique_ptr<FXStateButton> autoOffVelButton;
    std::unique_ptr<FXClickTextButton> invertButton;
    std::array<std::unique_ptr<NXSimpleComboBox>, numStrings> channelBoxes;
    std::unique_ptr<NXSliderH> velSensSlider;
    std::unique_ptr<NXTextSlider> velSensText;
    std::unique_ptr<NXMultipleSlidersV1> velThresholdSliders;
    NXPluginExtAPI* api;
    NXParameterList* list;
    NXInstrument* instrument;

private:
    QOMParameterList* params() const;
};

class NXSettingsPanelV1::SamplePage : public NXSettingsPageBase,
                                      public juce::Button::Listener,
                                      public juce::ChangeListener
{
public:
    SamplePage(juce::Component* window, NXPluginExtAPI* api, NXParameterList* list, NXInstrument* instrument);
    ~SamplePage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    NXPluginExtAPI* api;
    NXParameterList* list;
    NXInstrument* instrument;
    std::unique_ptr<FXStateButton> cyclePlusButton;
    std::unique_ptr<FXClickTextButton> cycleResetButton;
    std::unique_ptr<NXADSRCurve> envelopeCurve;
    std::unique_ptr<NXRadioButtonManager> cycleModeGroup;
    std::array<std::unique_ptr<NXRadioButton>, 3> cycleModeButtons;
};

class NXSettingsPanelV1::RifferPage : public NXSettingsPageBase,
                                      public juce::Button::Listener,
                                      public juce::Slider::Listener,
                                      public juce::ComboBox::Listener,
                                      public juce::ChangeListener
{
public:
    RifferPage(juce::Component* window, NXPluginExtAPI* api, NXParameterList* list, NXPluginController* controller);
    ~RifferPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    NXPluginExtAPI* api;
    NXParameterList* list;
    std::unique_ptr<NXSimpleStateButton> exportHumButton;
    std::unique_ptr<NXSimpleStateButton> autoScrollButton;
    std::unique_ptr<NXSimpleStateButton> auxDisplayButton;
    std::unique_ptr<NXSimpleComboBox> noteDisplayBox;
    std::unique_ptr<FXComboBox> metronomeSoundBox;
    std::unique_ptr<NXSliderH> metronomeVelocitySlider;
    std::unique_ptr<NXTextSlider> metronomeVelocityText;
    std::unique_ptr<NXSliderH> swingSlider;
    std::unique_ptr<NXTextSlider> swingText;
    std::unique_ptr<NXSliderH> velocityHumSlider;
    std::unique_ptr<NXTextSlider> velocityHumText;
    NXPluginController* controller;

private:
    QOMParameterList* params() const;
};

class NXSettingsPanelV1::DisplayPage : public NXSettingsPageBase,
                                       public juce::Button::Listener,
                                       public juce::ComboBox::Listener
{
public:
    DisplayPage(juce::Component* window, NXParameterList* list, NXPluginController* controller);
    ~DisplayPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    std::unique_ptr<NXSimpleStateButton> dialogsOnTopButton;
    std::unique_ptr<NXSimpleStateButton> disableAnimationButton;
    std::unique_ptr<NXSimpleStateButton> disableOpenGLButton;
    std::unique_ptr<NXSimpleComboBox> keyboardSkinBox;
    NXParameterList* list;
    NXPluginController* controller;

private:
    QOMParameterList* params() const;
};

class NXSettingsPanelV1::AboutPage : public NXSettingsPageBase, public juce::Button::Listener, public juce::Timer
{
public:
    /** Draws its text as a link: blue, 75 % while the pointer is over it. */
    class upgradeButton : public juce::TextButton
    {
    public:
        upgradeButton() = default;
        ~upgradeButton() override = default;
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseExit(const juce::MouseEvent& e) override;
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    };

    static constexpr int numLinks = 5;
    /** The addresses the buttons open: five links, the maker's home page, the account page (empty
        unless the build names them). */
    static const std::array<const char*, numLinks> linkAddresses;
    static const char* const makerAddress;
    static const char* const accountAddress;
    /** Whether a button with this address is a link at all. */
    static bool isLink(const char* address);
    /** Opens a web address; the default hands it to the system's browser, tests record it. */
    static std::function<void(const juce::String&)>& linkOpener();

    AboutPage(juce::Component* window, NXPluginExtAPI* api);
    ~AboutPage() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    /** Follows the update answer once it arrives (the query never runs on this thread). */
    void timerCallback() override;

    NXPluginExtAPI* api;
    std::unique_ptr<FXClickButton> makerPageButton;
    std::array<std::unique_ptr<FXClickButton>, numLinks> linkButtons;
    std::unique_ptr<upgradeButton> upgrade;

private:
    void showUpdateAnswer();
    bool listening_ = false;
};
