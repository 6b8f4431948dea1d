#pragma once
// The delay editor of the effects page: the tap fan (PointsPanel: one point per tap, angle = pan,
// ring = time in grid steps), the two half discs of the send level drawn with OpenGL (DelayPanel,
// the editor's base), the row of controls bound to the selected tap, sends, meters and the grid.
//
// Threads: message thread, except DelayPanel's program build, frame and context closing on the
// render thread, which draws copies of the two level curves taken under the panel's own short lock
// (only the message thread's updates take it too). Whether a tap exists is read from its parameter,
// and a new tap is made by writing its parameters: the delay takes both at its next block, so the
// editor never touches the delay's taps the audio thread runs.

#include "gui/pages/fx/FXEditorTabs.h"
#include "gui/pages/fx/FXGLPanel.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/MultiParametersAutomationControl.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXOpenGLHost.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXTextSlider.h"
#include <array>
#include <atomic>
#include <memory>
#include <vector>

class NXDelayV1;
class NXPluginExtAPI;
class PresetComponent;
class QOMParameterList;

/** The fan's geometry in point top-left coordinates, and the snapping of a position onto a ring. */
struct FanSector
{
    explicit FanSector(int pointHalf);

    /** Accepts positions above limitY: moves the position onto its ring and gives ring and pan. */
    bool snapTo(juce::Point<int>& position, int& ring, float& pan) const;
    /** Where a tap's point sits for a ring and a pan. */
    juce::Point<int> placeOf(int ring, float pan) const;

    int limitY;
    float centreX, centreY;
    std::array<float, 8> radii { 23.5f, 48.5f, 74.0f, 99.0f, 124.5f, 149.5f, 175.0f, 200.0f };
    float ringStep = 25.0f;
};

class PointsPanel : public juce::Component, public juce::ChangeBroadcaster
{
public:
    struct TapPoint
    {
        int tapIndex = 0;
        std::unique_ptr<FXRoundPoint> pointComponent;
        int ringIndex = 0;
        float tapPan = 0.0f;
        juce::Point<int> topLeft;
    };

    PointsPanel(NXPluginExtAPI* api, QOMParameterList* list);
    ~PointsPanel() override;

    void updatePoint(int tap);
    void selectLastActiveTap();
    /** Whether tap t exists (its activated parameter). */
    bool isTapActive(int t) const;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics&) override {}
    void resized() override;

    NXPluginExtAPI* api;
    QOMParameterList* list;
    std::array<TapPoint, 6> taps;
    int selectedTap = -1;
    bool dragging = false;
    int pointSize = 19, pointHalf = 9;
    juce::Point<int> lastDragOffset;
    std::unique_ptr<FanSector> sector;

private:
    int tapAt(juce::Point<int> position) const;
    void highlight(int t, bool on);
};

/** Two vertices per angle step: the level curve (first half) and the inner half circle. */
struct GLObjectCW
{
    GLObjectCW(float radius, int highestIndex);
    std::vector<float> vertices; // radius, angleIndex pairs
    int count = 0;
};

/** The two half discs whose outlines trace the delay's left and right send level over 2 s. */
class DelayPanel : public FXGLPanel
{
public:
    static const char* const vertexShader_;
    static const char* const fragmentShader_;
    static constexpr int pointCount = 101;

    DelayPanel(juce::OpenGLContext& context, const juce::Image& background, juce::Rectangle<int> area);
    ~DelayPanel() override;

    void renderOverBackground(float scale) override;

    /** The radius (device y units) a level takes with its offset. */
    float radiusOf(float levelDb, float offsetDb) const noexcept;
    /** Message thread: both curves move one step left and take their newest values; true when what
        they show changed. */
    bool pushLevels(float left, float right, float offsetDb);
    /** Message thread: both curves back on the inner half circle; nothing drawn until a push. */
    void clearLevels();

    float heightOverWidth = 0.0f;
    float leftCentre[2] {}, rightCentre[2] {};
    float baseRadius = 0.0f, levelSpan = 0.0f;
    std::atomic<bool> noData { true };
    std::vector<juce::uint32> indices;
    GLObjectCW leftLevels, rightLevels;

protected:
    void makeContextObjects() override;
    void freeContextObjects() override;

private:
    struct GLState;
    std::unique_ptr<GLState> gl;
    juce::SpinLock lock;
    std::vector<float> drawLeft, drawRight;
};

class NXDelayUIV1 : public DelayPanel,
                    public juce::Slider::Listener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::ChangeListener,
                    public MultiParametersAutomationControl,
                    public juce::ActionBroadcaster,
                    public juce::Timer
{
public:
    static constexpr int timerMs = 20;

    NXDelayUIV1(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& background,
                juce::OpenGLContext& context, const juce::Rectangle<int>& area);
    ~NXDelayUIV1() override;

    void visibilityChanged() override;
    /** The software look, then the captions and meter scales printed on it. */
    void paint(juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void update() override;

    void clearHistory();
    void updateControls();
    /** The rack switch follows `fxOn` changed elsewhere; off clears the history. */
    void setNotBypass(bool on);

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXDelayV1& delay;

    FXEditorTabs frame;
    std::unique_ptr<FXStateButton> onOff, tapSwitch, lowCutSwitch, highCutSwitch, sendLock;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<FXLabel> tapLabel, volumeIcon, panIcon, feedbackIcon;
    std::unique_ptr<NXTextSlider> timeText, volumeText, panText, feedbackText, lowCutText, highCutText;
    std::unique_ptr<NXTextSlider> sendAllText, sendReverbText;
    std::unique_ptr<FXSlider> sendAllSlider, sendReverbSlider;
    std::unique_ptr<FXClickButton> removeButton;
    std::unique_ptr<PointsPanel> fan;
    std::unique_ptr<FXComboBox> gridBox;
    std::unique_ptr<FXMeter> inputMeter, sendReverbMeter, sendMeter;

private:
    void applyDisplayRule();
    bool isFilterText(const juce::Slider* slider) const;
};
