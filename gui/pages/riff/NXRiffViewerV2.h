#pragma once
// The frame in which the riff page shows its note grid: a horizontally scrolling viewport that
// holds the grid, and the row labels to its left (the open-string names, "FX" and, when the
// riffer can strum, "Str"). Not interactive itself. While shown it looks at the riffer ten times
// a second: a riff replaced elsewhere or grown to another length resizes and repaints the grid, and a
// playing riff repaints it so the sounding notes light up. Message thread only.

#include "gui/pages/riff/NXRiffMapV2.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class NXRiffer;
class NXPluginController;
class QOMParameterList;

class NXRiffViewerV2 : public juce::Component, private juce::Timer
{
public:
    static constexpr int viewerWidth = 1168;
    static constexpr int heightWithStrummer = 176;
    static constexpr int heightWithoutStrummer = 165;
    static constexpr int viewportX = 47;

    NXRiffViewerV2(NXRiffer* riffer, QOMParameterList* list, NXPluginController* controller);
    ~NXRiffViewerV2() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** Sizes the grid for the riffer's current step count (the page calls it when the riff changes). */
    void fitGridToRiff();

    /** The row label's text of string row i from the top (the highest string first). */
    juce::String labelText(int rowFromTop) const;

    void visibilityChanged() override;

    juce::Image stringMarker;
    NXRiffer* riffer;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<NXRiffMapV2> riffMap;

private:
    void timerCallback() override;
    uint32_t shownVersion = 0;
};
