// The tab page in the plug-in window on a virtual display: the strip's string rows and its
// current-beat box reach the screen at their colours (the box blended over the page picture), and the
// window's pick shows only in strum mode.
#include "TabTestSongs.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/tab/NXTab.h"
#include "gui/pages/tab/NXTabPanelV1.h"
#include "gui/pages/tab/NXTabViewer.h"
#include "gui/toolkit/NXStateButton.h"
#include "params/QOMParamIds.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
/** Two 4/4 bars, beats 40 pixels apart from x 30, a fretted note on every beat. */
NXTabSong stripSong()
{
    auto song = makeGuitarSong(2, 4);
    song.tempo = 120;
    auto& track = song.tracks[0];
    for (int m = 0; m < 2; ++m)
    {
        auto& measure = track.measures[static_cast<size_t>(m)];
        measure.x = 10 + 170 * m;
        measure.header.number = m + 1;
        for (int b = 0; b < 4; ++b)
        {
            auto& beat = measure.beats[static_cast<size_t>(b)];
            beat.x = measure.x + 20 + 40 * b;
            NXTabNote note;
            note.string = 1 + b;
            note.value = 3 + b;
            note.velocity = 127;
            beat.firstVoice().notes = { note };
        }
    }
    track.width = 10 + 170 * 2 + 8;
    return song;
}

struct OpenWindow
{
    explicit OpenWindow(bool strumMode)
    {
        auto& list = processor.getParameterList();
        list.animationOff = true;
        list.setParameter(QOMParamId::strumToggle, strumMode ? 1.0f : 0.0f);
        processor.waitUntilLoaded();
        EXPECT_TRUE(processor.getControlModule().getTabPlayer().setSong(stripSong()));
        editor.reset(static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
        // The window is wider than the screen: its left part lies off screen, so that the strip's
        // start and the pick at the header's right both show.
        editor->setTopLeftPosition(-90, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        editor->pageButtons[Zorv3AudioProcessorEditor::tabIndex]->setToggleState(true, juce::sendNotificationSync);
        runFor(250);
    }
    ~OpenWindow()
    {
        editor.reset();
        runFor(50);
    }
    NXTabPanelV1& page() { return *dynamic_cast<NXTabPanelV1*>(editor->tabPage.get()); }

    Zorv3AudioProcessor processor;
    std::unique_ptr<Zorv3AudioProcessorEditor> editor;
};
} // namespace

TEST(TabWindow, StringRowsAndTheCurrentBeatBoxShowAtTheirColoursAndThePickOnlyInStrumMode)
{
    /** Pixels of two same-sized pictures that differ by more than 8 in a channel. */
    const auto differing = [](const juce::Image& a, const juce::Image& b)
    {
        if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
            return 0;
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (!near(a.getPixelAt(x, y), b.getPixelAt(x, y), 8))
                    ++count;
        return count;
    };
    removeSettings();
    juce::Image pickOff, pickOn;
    juce::Rectangle<int> pickArea;
    {
        OpenWindow window(false);
        auto& page = window.page();
        ASSERT_TRUE(page.isShowing());
        NXTab& strip = *page.viewer->renderer;
        ASSERT_EQ(strip.getCurrentBeat(), (NXTab::BeatRef { 0, 0 }));
        const auto origin = strip.getScreenPosition();
        // A loaded machine shows the window late: look again until the strip's first string row is there.
        const auto firstRow = [&](const juce::Image& image) {
            return near(image.getPixelAt(origin.x + 90, origin.y + NXTab::stringY(1)), juce::Colour(NXTab::greyColour));
        };
        const auto shot = screenshotWhen({}, firstRow);
        ASSERT_TRUE(shot.isValid());
        const auto at = [&](int x, int y) { return shot.getPixelAt(origin.x + x, origin.y + y); };
        // The page picture behind a point of the strip.
        const auto pageOrigin = page.getScreenPosition();
        const auto behind = [&](int x, int y)
        { return page.background.getPixelAt(origin.x + x - pageOrigin.x, origin.y + y - pageOrigin.y); };

        // String rows between the beats at x 70 and 110 (and in the second bar), 1 pixel high.
        for (int x : { 90, 250 })
            for (int s = 1; s <= 6; ++s)
            {
                EXPECT_TRUE(near(at(x, NXTab::stringY(s)), juce::Colour(NXTab::greyColour)))
                    << "x " << x << ", string " << s;
                EXPECT_TRUE(near(at(x, NXTab::stringY(s) - 2), behind(x, NXTab::stringY(s) - 2)));
            }
        // The current beat (x 30): box fill over the page picture, black outline.
        for (auto [x, y] : { std::pair { 25, 50 }, std::pair { 34, 96 }, std::pair { 25, 70 } })
            EXPECT_TRUE(near(at(x, y), behind(x, y).overlaidWith(juce::Colour(NXTab::currentBeatColour))))
                << x << ", " << y << ": " << at(x, y).toDisplayString(true);
        EXPECT_TRUE(near(at(23, 60), juce::Colours::black));
        EXPECT_TRUE(near(at(37, 60), juce::Colours::black));
        // The next beat (x 70) has no box.
        EXPECT_TRUE(near(at(66, 40), behind(66, 40)));

        EXPECT_FALSE(window.editor->pick->isVisible());
        pickArea = window.editor->pick->getScreenBounds().getIntersection({ 0, 0, 1024, 768 });
        ASSERT_FALSE(pickArea.isEmpty());
        pickOff = shot.getClippedImage(pickArea).createCopy();
    }
    {
        OpenWindow window(true);
        EXPECT_TRUE(window.editor->pick->isVisible());
        ASSERT_EQ(window.editor->pick->getScreenBounds().getIntersection({ 0, 0, 1024, 768 }), pickArea);
        pickOn = screenshotWhen(pickArea, [&](const juce::Image& image) { return differing(pickOff, image) > 200; });
        ASSERT_TRUE(pickOn.isValid());
    }
    // A/B in one run: the pick's area changes by the pick.
    EXPECT_GT(differing(pickOff, pickOn), 200) << "the pick shows in strum mode";
}
