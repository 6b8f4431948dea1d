// The MIDI-CC assignment window as a bound widget opens it: a window of the white skin, modal to the
// widget's window, centred on the main display, that goes away when a button or its cross ends the
// modal state.
#include "WindowTestSupport.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXAutomationWindowV1.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
struct BoundControl : juce::Component, NXAutomationControl
{
    BoundControl(NXParameterList& list, int id) : NXAutomationControl(nullptr, &list, id) {}
    void update() override {}
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

/** The window the widget lives in, as an editor's. */
struct Holder : juce::Component
{
    explicit Holder(juce::Component& control)
    {
        setSize(200, 100);
        control.setBounds(getLocalBounds());
        addAndMakeVisible(control);
        addToDesktop(0);
        setVisible(true);
    }
};

NXAutomationWindowV1* shownCCWindow()
{
    return desktopWindowOf<NXAutomationWindowV1>();
}
} // namespace

TEST(CCWindow, OpensModalAndCentredAndGoesWithItsButtonOrCross)
{
    FakeParameterList list;
    list.define(5, 0.0f, 1.0f, 0.0f);
    list.controllerMap.fill(-1);
    list.controllerMap[20] = 5;
    BoundControl control(list, 5);
    Holder holder(control);
    auto& opener = NXAutomationControl::automationWindowOpener();
    const auto previous = opener;
    NXAutomationWindowV1::installAsOpener();

    // The cross: the map stays as it was.
    control.popUpAutomationWindow();
    runUntil([] { return shownCCWindow() != nullptr; });
    auto* window = shownCCWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "CPC");
    EXPECT_TRUE(window->blocksEditor());
    // Not the framework's modal state: a plug-in wrapper must be able to close the editor at once.
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    clickThroughPeer(holder, { 100, 50 });
    EXPECT_EQ(control.presses, 0) << "the widget's window takes no click while the controller window is open";
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_EQ(window->content_.getLocalBounds(), juce::Rectangle<int>(460, 600));
    EXPECT_EQ(window->content_.table_->getSelectedRow(), 20);
    const auto centre = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();
    EXPECT_LE(window->getScreenBounds().getCentre().getDistanceFrom(centre), 1);
    const auto shot = screenshotOnceDrawn(*window);
    ASSERT_TRUE(shot.isValid());
    // Rows well above the pointer (which Xvfb starts at the screen's centre): zebra white.
    for (int y : { 140, 166 })
        EXPECT_TRUE(near(shot.getPixelAt(300, y), juce::Colours::white, 2) ||
                    near(shot.getPixelAt(300, y), juce::Colour(0xfffafafa), 2))
            << "the table's rows show at " << y << ": " << shot.getPixelAt(300, y).toString();
    // It names the control it assigns (under the title, as the table's second column names it), and
    // each button says what it does.
    EXPECT_EQ(window->content_.controlName(), "P5");
    const juce::Rectangle<int> named(55, 42, 100, 14);
    int ink = 0;
    for (int y = named.getY(); y < named.getBottom(); ++y)
        for (int x = named.getX(); x < named.getRight(); ++x)
            ink += shot.getPixelAt(x, y).getBrightness() < 0.6f ? 1 : 0;
    EXPECT_GT(ink, 20) << "the control's name is drawn";
    EXPECT_EQ(window->content_.assignButton_->getTooltip(), juce::translate("CPCAssign"));
    EXPECT_EQ(window->content_.learnButton_->getTooltip(), juce::translate("CPCLearn"));
    EXPECT_EQ(window->content_.clearButton_->getTooltip(), juce::translate("CPCClear"));
    window->getCloseButton()->triggerClick();
    runUntil([] { return shownCCWindow() == nullptr; });
    EXPECT_EQ(shownCCWindow(), nullptr);
    EXPECT_EQ(list.controllerMap[20], 5);
    clickThroughPeer(holder, { 100, 50 });
    EXPECT_EQ(control.presses, 1) << "the widget takes clicks again once the window is closed";

    // A button: the map changes and the window goes.
    control.popUpAutomationWindow();
    runUntil([] { return shownCCWindow() != nullptr; });
    window = shownCCWindow();
    ASSERT_NE(window, nullptr);
    window->content_.clearButton_->triggerClick();
    runUntil([] { return shownCCWindow() == nullptr; });
    EXPECT_EQ(shownCCWindow(), nullptr);
    EXPECT_EQ(list.controllerMap[20], -1);
    opener = previous;
}
