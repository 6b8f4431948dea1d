/*
 * Frames the note grid: a viewport scrolls the grid sideways while paint draws the row labels
 * beside it, outside the scrolled area. The grid's width follows the riffer's step count through
 * fitGridToRiff, which construction, resizing, the page and the timer all use. The timer compares
 * the riffer's version with the one last drawn, so an idle riff costs no repaint.
 */
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "music/NXRiffer.h"
#include "music/NXUtility.h"

namespace
{
/** The soft white dot beside each string's name. */
juce::Image makeStringMarker()
{
    // Opacity falls off from the centre (0x80) over the four edge pixels (0x7a) to the corners
    // (0x43), which makes the square look round.
    juce::Image dot(juce::Image::ARGB, 3, 3, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const bool corner = x != 1 && y != 1;
            const uint8_t alpha = corner ? 0x43 : (x == 1 && y == 1 ? 0x80 : 0x7a);
            dot.setPixelAt(x, y, juce::Colour(NXPalette::Image::mark).withAlpha(alpha));
        }
    return dot;
}
} // namespace

NXRiffViewerV2::NXRiffViewerV2(NXRiffer* r, QOMParameterList* list, NXPluginController* controller)
    : stringMarker(makeStringMarker()), riffer(r)
{
    viewport = std::make_unique<juce::Viewport>();
    viewport->setVisible(true);
    addAndMakeVisible(*viewport);
    viewport->setLookAndFeel(&NXLookAndFeelV1::getDefault());
    auto& bar = viewport->getHorizontalScrollBar();
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colour(NXPalette::Image::scrollThumb));
    bar.setColour(juce::ScrollBar::trackColourId, juce::Colour(NXPalette::Image::scrollThumb));
    viewport->setScrollBarsShown(false, true);
    // The grid receives the viewport it sits in, so the viewport has to exist first. The false
    // below leaves ownership with riffMap.
    riffMap = std::make_unique<NXRiffMapV2>(riffer, list, viewport.get(), controller);
    viewport->setViewedComponent(riffMap.get(), false);
    setSize(viewerWidth, riffer->strummer != nullptr ? heightWithStrummer : heightWithoutStrummer);
    fitGridToRiff();
}

NXRiffViewerV2::~NXRiffViewerV2()
{
    stopTimer();
    // The grid goes first and leaves the viewport, which never deletes it a second time.
    viewport->setViewedComponent(nullptr, false);
    riffMap.reset();
    viewport->setLookAndFeel(nullptr);
    viewport.reset();
}

void NXRiffViewerV2::fitGridToRiff()
{
    // A negative step count is treated as an empty riff. The scroll bar's thickness is taken off
    // the height so that the bar covers no row of the grid.
    const int steps = std::max(0, static_cast<int>(riffer->totalSteps));
    riffMap->setSize(NXRiffMapV2::gridWidthFor(steps), viewport->getHeight() - viewport->getScrollBarThickness());
}

void NXRiffViewerV2::visibilityChanged()
{
    if (isVisible())
        startTimer(100);
    else
        stopTimer();
}

void NXRiffViewerV2::timerCallback()
{
    if (!isShowing())
        return;
    // The version is read before the grid is drawn. A riff replaced after this line still differs
    // from shownVersion at the next tick and gets its repaint then.
    const uint32_t version = riffer->riffVersionNow();
    const int width = NXRiffMapV2::gridWidthFor(std::max(0, static_cast<int>(riffer->totalSteps)));
    if (riffMap->getWidth() != width)
        fitGridToRiff();
    // While the riffer is on, every tick repaints, because the playing position moves without a
    // new version.
    if (version != shownVersion || riffer->on)
    {
        shownVersion = version;
        riffMap->repaint();
    }
}

void NXRiffViewerV2::resized()
{
    viewport->setBounds(viewportX, 0, NXRiffMapV2::minimumWidth, getHeight());
    // The grid is still null if a resize arrives before the constructor has made it.
    if (riffMap != nullptr)
        fitGridToRiff();
}

juce::String NXRiffViewerV2::labelText(int rowFromTop) const
{
    const int n = juce::jlimit(1, NXRiffer::maxStrings, static_cast<int>(riffer->stringCount));
    // Strings are numbered from the lowest and rows from the top, so the index is reversed: with
    // six strings, row 0 reads string 5 and row 5 reads string 0. Rows outside the range are held
    // to the nearest string.
    const int string = juce::jlimit(0, n - 1, n - 1 - rowFromTop);
    return juce::String(NXUtility::getNoteName(riffer->openStrings[string])).upToFirstOccurrenceOf("(", false, false);
}

void NXRiffViewerV2::paint(juce::Graphics& g)
{
    g.setFont(NXLookAndFeelV1::widgetFontInfo().getFont().withHeight(14.0f));
    g.setColour(juce::Colour(NXPalette::Image::lightText));
    const int n = juce::jlimit(1, NXRiffer::maxStrings, static_cast<int>(riffer->stringCount));
    // Whole-number row height, so that the labels step evenly; row i starts at 35 + p / 2 + i * p.
    // With more than five strings the name sits 4 pixels and the dot 3 pixels lower.
    const int p = NXRiffMapV2::stringArea / n;
    for (int i = 0; i < n; ++i)
    {
        const int b = 35 + p / 2 + i * p;
        const bool six = n > 5;
        g.drawImage(stringMarker, 35, b + (six ? 8 : 5), 3, 3, 0, 0, 3, 3);
        g.drawText(labelText(i), 7, six ? b + 4 : b, 28, 11, juce::Justification::centred, true);
    }
    g.drawText("FX", 7, 117, 28, 11, juce::Justification::centred, true);
    if (riffer->strummer != nullptr)
        g.drawText("Str", 15, p + 115, 14, 11, juce::Justification::centred, true);
}
