#pragma once
// The EQ editor of the effects page: page tabs, the effects-rack switch, the EQ's switch, preset bar,
// make-up fader and read-out and output meter around the band controls (one row that edits the
// selected band), the response curves with their points and, drawn with OpenGL behind them, the live
// spectrum before and after the EQ.
//
//   EQUICore   band controls; listens to the bands' parameters for automation and presets
//   EQPanel    adds the page frame's controls
//   EQGLCore   the analyser: two vertex histories the timer fills and the render thread draws
//   NXEQUIV1   the component the effects page shows (its GLSubComponent part)
//
// Threads: message thread, except EQGLCore's initGL/renderGL/release on the render thread. The
// render thread copies the histories under the analyser's own short lock, which the message thread
// holds only while it writes them; the audio thread never takes it. The EQ's spectrum rings and level
// queues are single-writer (audio) single-reader (the timer); a reset drains them from the reader's
// side. Band writes go through the processor's setParameterFromGUI; band responses come from the
// curve panel's own filters.

#include "dsp/effects/NXEQHistory.h"
#include "gui/pages/fx/EQCurves.h"
#include "gui/pages/fx/FXGLPanel.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/MultiParametersAutomationControl.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXOpenGLHost.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXTextSlider.h"
#include <atomic>
#include <memory>

class NXEQV1;
class NXPluginExtAPI;
class PresetComponent;
class QOMParameterList;

class EQUICore : public juce::Slider::Listener,
                 public juce::ComboBox::Listener,
                 public juce::Button::Listener,
                 public juce::ActionBroadcaster,
                 public juce::ChangeListener,
                 public MultiParametersAutomationControl
{
public:
    EQUICore(NXPluginExtAPI* api, QOMParameterList* list, NXEQV1& eq);
    ~EQUICore() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void update() override;

    /** Re-binds and re-reads every band control for the selected band. */
    void updateControls();
    void updateFilterGainSlider(int band);
    void updateFilterQSlider(int band);
    int selectedBand() const noexcept { return panel->selectedBand; }

    /** The Q read-out is editable unless the band is a first-order cut (its Q does not act there). */
    static bool qEditable(int type, int order) noexcept { return !(EQBandSettings::isCutType(type) && order == 1); }

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXEQV1& eq;

    std::unique_ptr<FrequencyLines> grid;
    std::unique_ptr<EQControlPanel> panel;
    std::unique_ptr<NXImageIndexButton> typeSelector;
    std::unique_ptr<FXLabel> bandLabel;
    std::unique_ptr<FXStateButton> bandSwitch, soloSwitch;
    std::unique_ptr<FXImageButton> typeButton;
    std::unique_ptr<NXTextSlider> freqReadout, gainReadout, qReadout;
    std::unique_ptr<FXComboBox> slopeBox;
    std::unique_ptr<FXClickButton> removeButton;

protected:
    /** Writes a slider's value under the host's gesture rule. */
    void sendSliderValue(NXTextSliderBase* slider, int id, float value);
    void gestureStarted(int id);
    void gestureEnded(int id);

private:
    void setTypeButtonImage(int type);
    void selectType(int type);
    void recomputeSoloIfSoloed(int band);
    void refreshCurves(int band);
};

class EQPanel : public EQUICore
{
public:
    EQPanel(NXPluginExtAPI* api, QOMParameterList* list, NXEQV1& eq);
    ~EQPanel() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    std::unique_ptr<FXRadioButton> compTab, eqTab, delayTab, reverbTab;
    std::unique_ptr<FXStateButton> eqOnButton, rackSwitch;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<FXSlider> makeupFader;
    std::unique_ptr<NXTextSlider> makeupReadout;
    std::unique_ptr<FXMeter> outputMeter;

protected:
    /** Starts or stops the analyser and meter as visibility and the two switches say. */
    virtual void applyDisplayRule() {}
};

class EQGLCore
{
public:
    static constexpr int pointCount = 501;
    static constexpr float floorDb = -90.0f;

    EQGLCore(juce::Rectangle<int> area, int fftLength);
    virtual ~EQGLCore();

    void initGL(juce::OpenGLContext& context);
    void renderGL(juce::OpenGLContext& context, float scale);
    void releaseGL();

    /** Message thread: the analyser shows nothing until new spectra arrive, at the floor. */
    void resetHistories();
    /** Message thread: takes at most one new spectrum pair; true when it differs from the one shown
        (a frame is due). */
    bool takeSpectra(NXEQHistory& history);
    /** Whether two spectra draw the same curve: no point half a pixel or more apart. */
    bool looksTheSame(const std::vector<EQHistoryData>& a, const std::vector<EQHistoryData>& b) const;

    /** Where a spectrum point lands in the area (pixels, editor coordinates): the shaders' mapping. */
    static juce::Point<float> pointOnScreen(float log10Frequency, float amplitude, int fftLength);

    static const char* const vertexShader_;
    static const char* const fragmentShader_;

    juce::Rectangle<int> editorArea;
    int bottomRow = 0, topRow = 0;
    float xRange[2] {}, yRange[2] {};
    int fftLength = 2048;
    std::vector<juce::uint32> stripIndices;
    std::vector<EQHistoryData> preHistory, postHistory;
    std::vector<EQHistoryData> keptPre, keptPost; // the spectra before the last take
    std::atomic<bool> noData { false };
    std::atomic<bool> programReady { false };

private:
    struct GLState;
    std::unique_ptr<GLState> gl;
    juce::SpinLock historyLock;
    std::vector<EQHistoryData> drawPre, drawPost; // the render thread's copies
};

class NXEQUIV1 : public EQPanel, public juce::Timer, public EQGLCore, public FXGLPanel
{
public:
    NXEQUIV1(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& background, juce::OpenGLContext& context,
             juce::Rectangle<int> area);
    ~NXEQUIV1() override;

    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    /** The software look, then the graph's axis labels in Hz and dB, the meter's scale and the
        fader's caption. */
    void paint(juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void renderOverBackground(float scale) override;

    /** The rack switch follows `fxOn` changed elsewhere; off resets the analyser. */
    void setNotBypass(bool on);
    /** Drops the analyser to the floor, drains the EQ's queues and empties the meter. */
    void resetDisplay();

    int panelMargin = 9;

protected:
    void applyDisplayRule() override;
    void makeContextObjects() override;
    void freeContextObjects() override;
};
