#pragma once
// The plug-in's window, 1250 x 580: a fixed header (page buttons, sample-set selector, preset bar,
// pick-attack knobs, the neck with strings, fretboard, tuners, pick and string marker) over a lower
// half that shows one page at a time, sliding pages in and out; the amp page covers the whole
// window below the header's buttons. The host creates and destroys it at will; the processor and
// everything it owns outlive it.
//
// Threads: message thread only. The host's and the audio thread never reach the editor: they raise
// the controller's refresh flags, which serveRefreshFlags takes on the controller's timer, and the
// loading thread's news arrives as the processor's change message.
//
// Pages not built yet are stand-ins of the right size, each made by one create...Page function.

#include "gui/pages/NXStandInPage.h"
#include "gui/pages/amp/NXAmpPanel.h"
#include "gui/pages/fx/NXFXPanel.h"
#include "gui/pages/main/QOMFretBoard.h"
#include "gui/pages/main/QOMMainPanel.h"
#include "gui/pages/settings/NXSampleEditor.h"
#include "gui/pages/settings/NXSettingsPanelV1.h"
#include <array>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class Zorv3AudioProcessor;
class QOMParameterList;
class KRLocalPluginController;
class NXIndexButton;
class NXKnob;
class NXLabel;
class NXPick;
class NXPopupImageIndexButton;
class NXSpinner;
class NXStateButton;
class NXString;
class NXTextSlider;
class NXTuner;
class PresetComponent;

class Zorv3AudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::ChangeListener,
                                  public juce::Button::Listener,
                                  public juce::Slider::Listener,
                                  public juce::Timer,
                                  public QOMFretBoardOwner
{
public:
    explicit Zorv3AudioProcessorEditor(Zorv3AudioProcessor* processor);
    ~Zorv3AudioProcessorEditor() override;

    /** The header's fretboard, for the main page's capo controls (null while it is being built). */
    QOMFretBoard* getFretBoard() override { return fretBoard.get(); }

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void timerCallback() override;

    /** The controller's timer: performs the refreshes its flags ask for (message thread). */
    void serveRefreshFlags(KRLocalPluginController& controller);

    static constexpr int editorWidth = 1250;
    static constexpr int editorHeight = 580;
    static constexpr int halfHeight = 290;
    static constexpr int slideMs = 250;
    static constexpr int openGLDelayMs = 300;

    /** The text of the error box for a load status ("Error codes: " + status + the message). */
    static juce::String errorText(const juce::String& status);
    static const juce::Rectangle<int> errorBox;
    static constexpr juce::uint32 errorBoxColour = 0x99980000;

    /** The page a page name opens (main, strum, riff, tab, amp, fx); the main page for others. */
    int pageIndexOf(const juce::String& pageName) const;
    static const char* const pageNames[6];

    // Marker beside the forced string: index i sits at (strManX_[5 - i], strManY_[5 - i]).
    static const int strManX_[6];
    static const int strManY_[6];
    // The 23 fret columns (column 0 the open string) and the seven row boundaries of each.
    static constexpr int fretColumns = 23;
    static const int fretXL_[fretColumns];
    static const int fretXR_[fretColumns];
    static const int fretY_[7][fretColumns];
    // The tuner label texts, entry 3c - v for tuner c at value v.
    static const char* const tunerTexts1_[18];
    static const char* const tunerTexts2_[18];

    // Pages, in the page buttons' order: main, strummer, riffer, tab, amp, FX.
    enum Page
    {
        mainIndex,
        strumIndex,
        riffIndex,
        tabIndex,
        ampIndex,
        fxIndex,
        pageCount
    };
    juce::Component* page(int index) const noexcept { return pages[static_cast<size_t>(index)]; }

    // Children, public because the controller's refresh and tests reach them (all owned here).
    std::unique_ptr<NXIndexButton> dbPicture;
    std::unique_ptr<QOMMainPanel> mainPage;
    std::unique_ptr<juce::Component> strumPage, riffPage, tabPage;
    std::unique_ptr<NXAmpPanel> ampPage;
    std::unique_ptr<FXPanelWrapped> fxPage;
    std::unique_ptr<NXKnob> pickAttackKnob, pickHumanizeKnob;
    std::unique_ptr<NXTextSlider> pickAttackReadout, pickHumanizeReadout;
    std::array<std::unique_ptr<NXTuner>, 6> tuners;
    std::unique_ptr<juce::ImageComponent> headstockImage;
    NXLabel* tunerStringLabel = nullptr; // owned by the two holders below; tuners read these pointers
    NXLabel* tunerPitchLabel = nullptr;
    std::array<std::unique_ptr<NXString>, 6> stringViews;
    std::unique_ptr<QOMFretBoard> fretBoard;
    std::unique_ptr<NXPick> pick;
    std::unique_ptr<juce::ImageComponent> stringMarker;
    std::array<std::unique_ptr<NXStateButton>, 6> pageButtons;
    std::unique_ptr<NXStateButton> settingsButton, editorButton;
    std::unique_ptr<NXPopupImageIndexButton> dbSelector;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<juce::ImageComponent> titleImage;
    std::unique_ptr<NXSpinner> spinner;
    std::unique_ptr<NXSettingsPanelV1> settingsWindow;
    std::unique_ptr<NXSampleEditorWindowV1> sampleEditorWindow;

    juce::Component* currentPage = nullptr;
    juce::Component* leavingPage = nullptr;
    bool openGLEnabled = true;

    juce::Image backgroundImage, overlayImage, harmonicsImage;
    juce::Image fxFrame; // the effects page's part of the window's picture
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

private:
    // The pages, each made in one place so that the real page replaces its stand-in there.
    std::unique_ptr<QOMMainPanel> createMainPage();
    std::unique_ptr<juce::Component> createStrumPage();
    std::unique_ptr<juce::Component> createRiffPage();
    std::unique_ptr<juce::Component> createTabPage();
    std::unique_ptr<NXAmpPanel> createAmpPage();
    std::unique_ptr<FXPanelWrapped> createFxPage(const juce::Image& frame);
    std::unique_ptr<QOMFretBoard> createFretBoard();
    /** The settings' OpenGL switch: on unless "GLEnabled" reads "false". */
    static bool isOpenGLSwitchedOn();
    /** Rebuilds the effects page when the switch changed since it was built, in the same place. */
    void applyOpenGLSetting();

    void createHeaderControls();
    void createNeck();
    void createButtons();
    void createSampleSetSelector();
    void chooseFirstPage();
    void showPage(int index);
    void toggleSettingsWindow();
    void toggleSampleEditorWindow();
    void chooseSampleSet(int index);
    void closeSampleEditorWindow();
    void closeSettingsWindow();
    void showSampleSet(int index);
    void updateTunerLabels(int tuner, double value);
    /** Shows the spinner and disables the window while a load runs; undoes both when none runs. */
    void followLoading();
    void movePick(bool downStroke);
    void showHostTempo();
    void applyOnTop();
    int tunerIndexOf(const juce::Slider* slider) const;

    Zorv3AudioProcessor& processor;
    QOMParameterList& parameterList;
    juce::ComponentAnimator& animator;
    std::array<juce::Component*, pageCount> pages {};
    std::unique_ptr<NXLabel> tunerStringLabelHolder, tunerPitchLabelHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Zorv3AudioProcessorEditor)
};
