// A help text shown by JUCE's own tooltip window once the real pointer rests on a control: the white
// skin puts the bubble beside the pointer, and above-left of it in the lower-right quarter of the screen.
#include "WindowTestSupport.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"

#include <gtest/gtest.h>
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

using namespace zorvtest;

namespace
{
struct TipArea : juce::Component, juce::SettableTooltipClient
{
};

/** Moves the X server's pointer as a hand on the mouse would: JUCE learns of it only from the server's events. */
void movePointerTo(juce::Point<int> screen)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.x, screen.y);
    XFlush(display);
    XCloseDisplay(display);
}

/** Rests the pointer at `screen` until the tooltip window shows; false if it never does. */
bool restUntilShown(const juce::TooltipWindow& tips, juce::Point<int> screen)
{
    movePointerTo(screen);
    runUntil([&] { return tips.isVisible(); });
    runFor(50);
    return tips.isVisible();
}
} // namespace

TEST(TooltipWindow, TheWhiteSkinShowsTheTipBesideTheRealPointer)
{
    NXLookAndFeelWhite white;
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    TipArea area;
    area.setTooltip("Master volume");
    area.setBounds(screen);
    area.addToDesktop(0);
    area.setVisible(true);
    juce::TooltipWindow tips(nullptr, 200);
    tips.setLookAndFeel(&white);
    runFor(200);

    const auto upperLeft = screen.getCentre() - juce::Point<int>(300, 200);
    ASSERT_TRUE(restUntilShown(tips, upperLeft)) << "the tip shows once the pointer rests";
    EXPECT_EQ(tips.getScreenPosition(), upperLeft + juce::Point<int>(4, 10)) << "right of and below the pointer";

    // Another control's tip under the pointer in the lower-right quarter (the same tip on the same
    // control would simply stay where it is).
    const auto first = tips.getScreenBounds();
    const auto lowerRight = screen.getCentre() + juce::Point<int>(300, 200);
    movePointerTo(lowerRight);
    area.setTooltip("Pan");
    runUntil([&] { return tips.getScreenBounds() != first; });
    runFor(50);
    ASSERT_TRUE(tips.isVisible());
    const auto bounds = tips.getScreenBounds();
    EXPECT_EQ(bounds.getRight(), lowerRight.x - 12) << "left of the pointer";
    EXPECT_EQ(bounds.getBottom(), lowerRight.y - 6) << "above the pointer";
    EXPECT_TRUE(screen.contains(bounds));
    tips.setLookAndFeel(nullptr);
}
