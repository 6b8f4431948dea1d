#pragma once
// The reverb editor of the effects page: type buttons, size/pre-delay/bass/treble knobs with their
// value texts, volume and send, two meters, and the waterfall spectrum of the current response
// (IRSpectrumUI). Painted in software over its picture; no OpenGL.
//
// Threads: message thread only. The spectrum analyses a copy of the response that the reverb
// reshapes for it on request (NXReverbV1::responseForDisplay), never the buffers its worker or
// engines use; the level histories are drained from the reader's side.

#include "gui/pages/fx/FXEditorTabs.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXMeters.h"
#include "gui/toolkit/NXSlider.h"
#include "gui/toolkit/NXTextSlider.h"
#include <array>
#include <juce_dsp/juce_dsp.h>
#include <memory>
#include <vector>

class NXPluginExtAPI;
class NXReverbV1;
class PresetComponent;
class QOMParameterList;

/** Nine spectrum slices along the response, drawn as receding rows. */
class IRSpectrumUI : public juce::Component
{
public:
    static constexpr int fftOrder = 11, fftSize = 1 << fftOrder, numBins = fftSize / 2 + 1, numSlices = 9, numRows = 12;
    static constexpr double peakFloor = -80.0, levelFloor = -130.0, targetPeak = -25.0;
    static constexpr int heightScale = 125;

    struct Slice
    {
        std::vector<double> levels = std::vector<double>(numBins);
        double binSpacing = 0.0, invBinSpacing = 0.0;
    };

    IRSpectrumUI();

    void updateIRData(const juce::AudioBuffer<float>& buffer, float sampleRate);
    void updatePaths();
    void paint(juce::Graphics& g) override;

    /** The opacity of row r with the current shift. */
    float rowOpacity(int r) const;
    /** Where slice s's point j lands with baseline row r (x, y). */
    juce::Point<int> pointOf(int s, int r, int j) const;

    std::array<int, numRows> lineStartX {}, spectrumStartX {}, endX {}, baselineY {};
    std::vector<Slice> slices;
    std::vector<float> sliceMinimum;
    std::vector<juce::Path> paths = std::vector<juce::Path>(numRows);
    int rowShift = 0;
    float sampleRate = 44100.0f;

private:
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { static_cast<size_t>(fftSize),
                                                 juce::dsp::WindowingFunction<float>::blackmanHarris, true };
    std::vector<float> work = std::vector<float>(2 * fftSize);
};

class NXReverbUIV1 : public juce::ImageComponent,
                     public juce::Slider::Listener,
                     public juce::Button::Listener,
                     public juce::ActionBroadcaster,
                     public juce::ChangeListener,
                     public juce::Timer,
                     public NXAutomationControl
{
public:
    static constexpr int timerMs = 50;

    NXReverbUIV1(NXPluginExtAPI* api, QOMParameterList* list, const juce::Image& background);
    ~NXReverbUIV1() override;

    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider* slider) override;
    void sliderDragEnded(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void update() override;
    void visibilityChanged() override;
    /** The picture, then the captions and meter scales printed on it. */
    void paint(juce::Graphics& g) override;
    void resized() override;

    void setNotBypass(bool active);
    void onRevTypeChanged();
    /** The pre-delay's row shift: 0 below 125 ms, 1 below 250, 2 below 375, else 3. */
    static int rowShiftOf(int milliseconds) noexcept;

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXReverbV1& reverb;
    juce::Image background;

    FXEditorTabs frame;
    std::unique_ptr<FXMeter> inputMeter, outputMeter;
    std::unique_ptr<PresetComponent> presetBar;
    std::unique_ptr<NXKnob> sizeKnob, preDelayKnob, trebleKnob, bassKnob;
    std::unique_ptr<FXStateButton> onOff, bassSwitch, trebleSwitch, sendLock;
    std::array<std::unique_ptr<FXRadioButton>, 4> typeButtons;
    std::unique_ptr<FXLabel> typeLabel, preDelayIcon, volumeIcon;
    std::unique_ptr<NXTextSlider> sizeText, preDelayText, bassText, trebleText, sendText, volumeText;
    std::unique_ptr<FXSlider> sendFader;
    std::unique_ptr<IRSpectrumUI> spectrum;

private:
    void applyDisplayRule();
    void restMeters();
    void recomputeSpectrum();
    /** The twin of a control of a knob/value pair, or null. */
    juce::Slider* twinOf(juce::Slider* slider) const;
};
