#pragma once
// The compressor editor of the effects page: the transfer curve with its two draggable points
// (CPointPanel), the level history drawn with OpenGL behind it (WaveUIGL, the editor's base), the
// attack/release knobs, switches, value texts, make-up fader and three meters.
//
// Threads: message thread, except WaveUIGL's program build, frame and context closing on the render
// thread. The render thread draws a copy of the three vertex lists taken under the view's own lock,
// which only the message thread's history updates also take; the audio thread never does. The
// curve panel builds its own path from the parameter values: the compressor's curve generator
// belongs to its worker and the parameter dispatcher.

#include "gui/pages/fx/FXEditorTabs.h"
#include "gui/pages/fx/FXGLPanel.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXOpenGLHost.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXStateButton.h"
#include "gui/toolkit/NXTextSlider.h"
#include <atomic>
#include <memory>
#include <vector>

class NXCompressorV1;
class NXPluginExtAPI;
class PresetComponent;
class QOMParameterList;

/** The static transfer curve: output over input level, threshold and ratio points dragged vertically. */
class CPointPanel : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr int extent = 204;
    static constexpr float lowestLevel = -60.0f;
    static constexpr int lineWidth = 847;

    CPointPanel(NXPluginExtAPI* api, QOMParameterList* list);
    ~CPointPanel() override;

    void mouseMove(const juce::MouseEvent&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    void onThresChanged();
    void onMaxOutputChanged();
    void rebuildCurvePath();

    /** Decibels (input, output) to panel pixels, not truncated. */
    juce::Point<float> pixelOf(float inputDb, float outputDb) const;
    /** The output level a panel row stands for. */
    float outputLevelOfRow(int y) const;

    NXPluginExtAPI* api;
    QOMParameterList* list;
    juce::Path curve;
    juce::Colour curveColour { NXPalette::curveBlue };
    juce::AffineTransform pixelsToDb, dbToPixels;
    juce::Image thresFrames[2], ratioFrames[2];
    bool thresActive = false, ratioActive = false;
    std::unique_ptr<NXTransparentComponent> thresTip, ratioTip;
    juce::Image thresLine, maxOutputLine;
    int dragMode = -1;
    float largestRatio = 8.0f;
    double threshold = -18.0, ratio = 2.0, maxOutput = -9.0;
    juce::Point<int> thresCentre, ratioCentre;
    int pointSize = 19, half = 9;

private:
    void placeTip(NXTransparentComponent& tip, juce::Point<int> centre);
    bool sends(int id) const;
};

/** One vertex of the level view: a level in dB and its x in normalised device units. */
struct CPVertex
{
    float amplitude;
    float pointX;
};

/** The compressor's level history: input and output as filled waves, gain reduction as a line. */
class WaveUIGL : public FXGLPanel
{
public:
    static const char* const vertexShader_;
    static const char* const fragmentShader_;
    static const juce::Rectangle<int> waveArea_;

    WaveUIGL(juce::OpenGLContext& context, const juce::Image& background, juce::Rectangle<int> area);
    ~WaveUIGL() override;

    void renderOverBackground(float scale) override;

    /** Message thread: moves every history one point left and appends the newest values; true when
        what they show changed. */
    bool pushValues(float gainReduction, float inputLeft, float outputLeft);
    /** Message thread: the line back to 0 dB, the waves below the floor; nothing drawn until a push. */
    void clearValues();

    int pointCount = 0;
    float pixelsPerPoint = 2.0f, xStep = 0.0f;
    float yRange[2] {};
    int fragYRangeBase[2] {};
    std::vector<CPVertex> gainLine, outputWave, inputWave;
    std::vector<juce::uint32> waveIndices;
    std::atomic<bool> noData { true };

protected:
    /** Render thread: builds the shader program on the current context. */
    void makeContextObjects() override;
    void freeContextObjects() override;

private:
    struct GLState;
    std::unique_ptr<GLState> gl;
    juce::SpinLock lock;
    std::vector<CPVertex> drawGain, drawOutput, drawInput; // the render thread's copies
};

class NXCompUIV1 : public WaveUIGL,
                   public juce::ActionListener,
                   public juce::Slider::Listener,
                   public juce::Button::Listener,
                   public juce::ChangeListener,
                   public juce::ActionBroadcaster,
                   public juce::Timer
{
public:
    static constexpr int timerMs = 13;

    NXCompUIV1(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& background, juce::OpenGLContext& context,
               juce::Rectangle<int> area);
    ~NXCompUIV1() override;

    void visibilityChanged() override;
    /** The software look, then the captions and meter scales printed on it. */
    void paint(juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback(const juce::String& message) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /** Empties the level view, the meters and the compressor's display queues (reader side). */
    void clearHistory();
    /** The rack switch follows `fxOn` changed elsewhere; off clears the history. */
    void setNotBypass(bool on);

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXCompressorV1& compressor;

    FXEditorTabs frame;
    std::unique_ptr<CPointPanel> curvePanel;
    std::unique_ptr<FXStateButton> onOff, autoRelease, autoGain, softKnee;
    std::unique_ptr<NXStateButton> peakRms;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<NXKnob> attackKnob, releaseKnob;
    std::unique_ptr<NXTextSlider> thresText, ratioText, attackText, releaseText, makeupText;
    std::unique_ptr<FXMeter> inputMeter, gainMeter, outputMeter;
    std::unique_ptr<FXSlider> makeupSlider;

    /** Input left/right, output left/right (dB) and gain reduction, the latest read. */
    float latest[5] { -70.0f, -70.0f, -70.0f, -70.0f, 0.0f };
    int tick = 0;

private:
    void applyDisplayRule();
    void setReleaseEditable(bool editable);
    void setMakeupEditable(bool editable);
};
