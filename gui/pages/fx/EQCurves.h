#pragma once
// The EQ editor's response curves: a fixed grid of frequency lines, and the panel that draws each
// band's magnitude response, the total of the bands in use with a filled area, a soloed band's range
// and one draggable point per band. Hovering or pressing a point selects its band, dragging moves
// frequency and gain (Shift: gain only; the command key: Q), a double-click adds a band.
//
// Threads: message thread only. The responses come from the panel's own filters, set from the band
// parameters (a copy), never from the EQ's filters, which the audio thread swaps while automation
// rebuilds them.

#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/EQBandFilters.h"
#include "gui/toolkit/NXPalette.h"
#include <array>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class NXEQV1;
class NXPluginExtAPI;
class QOMParameterList;

/** The panel's pixel mappings (panel coordinates, 1020 x 205, margin 9). */
struct EQPanelMapping
{
    explicit EQPanelMapping(int margin = 9);

    float frequencyToX(float frequency) const;
    float xToFrequency(float x) const;
    float gainToY(float gain) const;
    float yToGain(float y) const;

    static constexpr int width = 1020, height = 205;
    int margin;
    float slopeX, offsetX, slopeY, offsetY;
    int zeroLineY;
};

/** One band's settings as the parameters hold them. */
struct EQBandSettings
{
    int type = 2, order = 2;
    float frequency = 1000.0f, gain = 0.0f, q = 1.0f;
    bool activated = false, enabled = false;

    static EQBandSettings read(const QOMParameterList& list, int band);
    static bool isCutType(int type) noexcept { return type == 0 || type == 4; }
    static bool isGainType(int type) noexcept { return (type & ~4) != 0; }
};

/** The lower and upper frequency a soloed band acts on (Hz). */
std::pair<float, float> eqSoloRange(int type, float frequency, float q);

class FrequencyLines : public juce::Component
{
public:
    FrequencyLines();
    void paint(juce::Graphics& g) override;

    static const std::array<float, 28> frequencies;
    /** x of a frequency in the grid's own coordinates (0 at 20 Hz, 1002 at 20 kHz). */
    static float xOf(float frequency) { return 1002.0f * std::log10(frequency / 20.0f) / 3.0f; }
    std::vector<juce::Path> paths;
};

struct EQBandPoint
{
    int band = 0;
    juce::Image normalFrame, highlightedFrame;
    int halfWidth = 9;
    bool highlighted = false;
    std::vector<float> response;
    juce::Path curve;
    int x = 0, y = 0;
    int radius = 9;
};

class EQControlPanel : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int sampleCount = 500;
    static constexpr juce::uint32 fillColour = NXPalette::Image::eqFill;

    EQControlPanel(NXPluginExtAPI* api, QOMParameterList* list, NXEQV1* eq);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    void updatePoint(int band);
    void updateMagnitudeResponse(int band);
    void updateFinalMagnitudeResponseCurve();
    /** Follows a new sample rate: every curve again. */
    void refreshSampleRate();
    /** The band whose point lies under (x, y), or -1. */
    int hitTest(int x, int y) const;
    /** Selects a band (or none) and highlights its point; no message. */
    void select(int band);
    /** The soloed band's range on the panel. */
    void computeSoloRectangle(int band);
    /** The highest activated band, or -1. */
    int highestActivatedBand() const;
    /** The band the EQ solos, or -1. */
    int soloBand() const;

    NXPluginExtAPI* api;
    QOMParameterList* list;
    NXEQV1* eq;
    EQPanelMapping mapping;
    int imageWidth = 19, margin = 9;
    std::vector<float> angularFrequencies, sampleX, total;
    double sampleRate = 0.0;
    std::array<EQBandPoint, 8> points;
    int selectedBand = -1;
    juce::Path totalCurve, fillPath;
    juce::Rectangle<int> soloRectangle;
    bool dragging = false;
    float dragStartQ = 1.0f, dragStartGain = 0.0f;
    juce::Point<int> lastDragOffset;

private:
    juce::Path curveOf(const std::vector<float>& values) const;
    void bandResponse(int band, const EQBandSettings& s, std::vector<float>& out);
    float responseAt(const EQBandSettings& s, float frequency);
    void prepareFilter(int band, const EQBandSettings& s);
    const RBJFilter* filterFor(int band, int type) const;

    // The panel's own filters, one of each kind a band can be.
    std::array<BiquadFilter, 8> biquads;
    std::array<HighPassFilter, 8> highPasses;
    std::array<LowPassFilter, 8> lowPasses;
};
