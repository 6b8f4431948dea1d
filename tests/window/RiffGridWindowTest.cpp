// The riff page's note grid in the plug-in window on a virtual display: a riff longer than the
// grid's frame scrolls with the horizontal scroll bar, and note boxes reach the screen at their
// columns in their velocity colours.
#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/NXStateButton.h"
#include "music/NXRiffer.h"
#include "shell/Zorv3AudioProcessor.h"
#include "shell/Zorv3AudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
/** The viewer inside the riff page, found among the page's children. */
NXRiffViewerV2* findViewer(juce::Component& page)
{
    for (auto* child : page.getChildren())
        if (auto* viewer = dynamic_cast<NXRiffViewerV2*>(child))
            return viewer;
    return nullptr;
}

juce::Colour velocityColour(int v)
{
    return juce::Colour(static_cast<uint8_t>(2 * (v % 128)), uint8_t { 0x17 },
                        static_cast<uint8_t>(255 - (2 * v) % 256));
}
} // namespace

TEST(RiffGridWindow, ALongRiffScrollsAndNoteBoxesShowInTheirVelocityColours)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    list.animationOff = true;
    processor.waitUntilLoaded();
    // Three measures of 3/4 at 1/16: 36 steps, wider than the 1088-pixel frame.
    NXRiff riff;
    riff.name = "Long";
    riff.timeSignature = 1;
    riff.quantize = 2;
    riff.measures = 3;
    struct Box
    {
        int row, begin, velocity;
    };
    const Box boxes[] = { { 5, 2, 30 }, { 2, 9, 100 }, { 0, 33, 64 } };
    for (const auto& b : boxes)
    {
        NXRiffNote n;
        n.row = b.row;
        n.begin = b.begin;
        n.end = b.begin + 1;
        n.fret = 3;
        n.velocity = b.velocity;
        riff.rows[static_cast<size_t>(b.row)].push_back(n);
    }
    list.commitRiff(std::move(riff));
    ASSERT_EQ(processor.getControlModule().riffer.totalSteps, 36);

    std::unique_ptr<Zorv3AudioProcessorEditor> editor(
        static_cast<Zorv3AudioProcessorEditor*>(processor.createEditorIfNeeded()));
    // The window is wider than the screen: placed so that the grid's frame ends on screen.
    editor->setTopLeftPosition(-150, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);
    editor->pageButtons[Zorv3AudioProcessorEditor::riffIndex]->setToggleState(true, juce::sendNotificationSync);
    runFor(250);
    auto* viewer = findViewer(*editor->riffPage);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isShowing());
    auto& grid = *viewer->riffMap;
    EXPECT_EQ(grid.getWidth(), 34 * 36 + 1);
    auto& bar = viewer->viewport->getHorizontalScrollBar();
    EXPECT_TRUE(bar.isVisible());

    const auto boxAt = [&](const juce::Image& shot, const Box& b)
    {
        const auto origin = grid.getScreenPosition();
        return shot.getPixelAt(origin.x + 34 * b.begin + 34, origin.y + grid.noteBoxTop(b.row) + 5);
    };
    const auto shows = [&](const Box& b)
    { return [&, b](const juce::Image& shot) { return near(boxAt(shot, b), velocityColour(b.velocity)); }; };
    auto shot = screenshotWhen({}, shows(boxes[0]));
    ASSERT_TRUE(shot.isValid());
    for (const auto& b : { boxes[0], boxes[1] })
        EXPECT_TRUE(near(boxAt(shot, b), velocityColour(b.velocity)))
            << b.begin << ": " << boxAt(shot, b).toDisplayString(true);

    // The scroll bar brings the last note into the frame.
    bar.setCurrentRangeStart(bar.getMaximumRangeLimit());
    runFor(150);
    EXPECT_EQ(viewer->viewport->getViewPositionX(), grid.getWidth() - 1088);
    const auto frame = viewer->viewport->getScreenBounds();
    const auto last = grid.getScreenPosition() + juce::Point<int>(34 * boxes[2].begin + 34, 0);
    ASSERT_TRUE(frame.contains(last.x, frame.getCentreY())) << "the last note lies inside the frame";
    shot = screenshotWhen({}, shows(boxes[2]));
    EXPECT_TRUE(near(boxAt(shot, boxes[2]), velocityColour(boxes[2].velocity)))
        << boxAt(shot, boxes[2]).toDisplayString(true);
    editor.reset();
    runFor(50);
}
