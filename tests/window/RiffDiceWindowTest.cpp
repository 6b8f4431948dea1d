// The riff dice panel as its own desktop window: 205 x 307, and a real drag on its background
// (xdotool) carries the window so that the pressed point stays under the pointer.
#include "TestEnvironment.h"
#include "WindowTestSupport.h"
#include "gui/pages/riff/NXRiffDicePanelV2.h"
#include "shell/Zorv3AudioProcessor.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
void diceXdotool(const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { ZORV_XDOTOOL };
    command.addArray(arguments);
    ASSERT_TRUE(tool.start(command));
    tool.waitForProcessToFinish(5000);
}
} // namespace

TEST(RiffDiceWindow, DraggedByItsBackgroundTheWindowStaysUnderThePointer)
{
    removeSettings();
    Zorv3AudioProcessor processor;
    auto& list = processor.getParameterList();
    juce::Component page;
    std::unique_ptr<NXRiffDicePanelV2> panel;
    panel = std::make_unique<NXRiffDicePanelV2>(&panel, &processor, &list, &processor.getControlModule().riffer, &page,
                                                nullptr);
    auto& p = *panel;
    p.setTopLeftPosition(100, 100);
    p.addToDesktop(0);
    p.setVisible(true);
    runFor(200);
    ASSERT_EQ(p.getScreenBounds(), juce::Rectangle<int>(100, 100, 205, 307));

    // A point of the background, left of the combos and below the circle.
    const juce::Point<int> grip(15, 290);
    const auto start = p.getScreenPosition() + grip;
    diceXdotool({ "mousemove", juce::String(start.x), juce::String(start.y) });
    runFor(50);
    diceXdotool({ "mousedown", "1" });
    runFor(50);
    juce::Point<int> pointer = start;
    for (int step = 1; step <= 6; ++step)
    {
        pointer = start + juce::Point<int>(25 * step, 15 * step);
        diceXdotool({ "mousemove", juce::String(pointer.x), juce::String(pointer.y) });
        runFor(40);
    }
    diceXdotool({ "mouseup", "1" });
    runUntil([&] { return p.getScreenPosition() + grip == pointer; }); // the X server's events, as they come
    runFor(50);

    EXPECT_EQ(p.getScreenPosition() + grip, pointer) << "the pressed point stays under the pointer";
    EXPECT_EQ(p.getScreenBounds().getWidth(), 205);
    EXPECT_EQ(p.getScreenBounds().getHeight(), 307);
    // What the screen shows there is the panel: its background as the panel paints it.
    const auto shot = screenshotOnceDrawn(p);
    const auto own = p.createComponentSnapshot(p.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE(shot.isValid());
    for (const auto at : { juce::Point<int>(20, 60), juce::Point<int>(190, 150), juce::Point<int>(100, 295) })
        EXPECT_TRUE(near(shot.getPixelAt(at.x, at.y), own.getPixelAt(at.x, at.y)))
            << at.toString() << " " << shot.getPixelAt(at.x, at.y).toString();

    panel.reset();
    runFor(50);
}
