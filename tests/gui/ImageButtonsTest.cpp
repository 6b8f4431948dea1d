// The picture buttons: what a bound button shows for a value, what a click or a modifier release
// does (and does not) send, radio groups, the unbound effect-page and dialog buttons, and which
// frame of their strips each one draws.
#include "GuiTestSupport.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXClickButton.h"
#include "gui/toolkit/NXSimpleStateButton.h"
#include "gui/toolkit/NXStateButton.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
constexpr int stateId = 20;
constexpr int radioId = 21;

/** A synthetic strip kept for the whole run: JUCE's image cache knows pictures by their address, so
    a freed buffer reused by the next strip would bring back the old picture. */
struct Strip
{
    // The reference member points into the deque, which works because a deque never moves its
    // existing elements when it grows at the end. In a vector, the next strip could reallocate the
    // storage and leave earlier references dangling.
    Strip(int width, int frameHeight, int frames)
        : png(kept().emplace_back(syntheticStripPng(width, frameHeight, frames)))
    {
    }
    const char* data() const { return static_cast<const char*>(png.getData()); }
    int size() const { return static_cast<int>(png.getSize()); }
    // The static local is built on first use and lives until the program exits, so each strip ever
    // made keeps an address of its own. Nothing removes entries, so memory grows by one PNG per
    // strip.
    static std::deque<juce::MemoryBlock>& kept()
    {
        static std::deque<juce::MemoryBlock> strips;
        return strips;
    }
    const juce::MemoryBlock& png;
};

/** The strip frame a component shows at its centre (-1: none of them). */
int shownFrame(juce::Component& c, int frames)
{
    // The component needs a size before this call, since the sample point comes from it: a 30 by
    // 20 button is probed at (15, 10).
    return frameOfColour(probe(c, c.getWidth() / 2, c.getHeight() / 2), frames);
}

// The position is relative to the component and may lie outside it, which is how a release away
// from a button is staged. The same component serves as event and original component, and the
// press position equals the current one, so the event carries no drag distance.
juce::MouseEvent eventAt(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                            juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), clicks, false);
}
} // namespace

TEST(StateButton, ShowsOnFromHalfAndDrivesItsLamp)
{
    FakeParameterList list;
    // The numbers are minimum, maximum and default. The full text set on the returned entry is
    // what the button later offers as its tooltip.
    list.define(stateId, 0.0f, 1.0f, 1.0f).fullText = "Hold the chord";
    const Strip strip(30, 20, 2);
    struct Case
    {
        float value;
        bool on;
    };
    // 0.5 and 0.4999 pin the threshold from both sides: exactly half already counts as on.
    for (const auto& c : { Case { 0.5f, true }, Case { 0.4999f, false }, Case { 1.0f, true }, Case { 0.0f, false } })
    {
        // The value has to be in the list before the button is built, because no update() follows
        // and the constructor alone picks the state up.
        list.setParameter(stateId, c.value);
        // Declared ahead of the button that is given its address, the lamp is destroyed after it.
        NXStateIndicator lamp(strip.data(), strip.size());
        lamp.setSize(30, 20);
        NXStateButton button(nullptr, strip.data(), strip.size(), &list, stateId, &lamp, {});
        button.setSize(30, 20);
        EXPECT_EQ(button.getToggleState(), c.on) << c.value;
        EXPECT_EQ(shownFrame(button, 2), c.on ? 1 : 0) << c.value;
        EXPECT_EQ(button.getTooltip(), "Hold the chord");
        // Flipping with notifications off shows that the lamp is driven by the state change itself
        // and needs no click or listener. For 0.5 the button goes from on to off, so the lamp must
        // show frame 0.
        button.setToggleState(!c.on, juce::dontSendNotification);
        EXPECT_EQ(lamp.lit_, !c.on) << "the lamp follows the button";
        EXPECT_EQ(shownFrame(lamp, 2), c.on ? 0 : 1);
    }
    // With no list and id -1 there is neither a value nor a text to read, so the button starts off
    // and has no tooltip.
    NXStateButton unbound(nullptr, strip.data(), strip.size(), nullptr, -1, nullptr, {});
    EXPECT_FALSE(unbound.getToggleState());
    EXPECT_TRUE(unbound.getTooltip().isEmpty());
}

TEST(StateButton, CtrlReleaseResetsWithoutAClickAndTellsTheOwnerOnceLater)
{
    FakeParameterList list;
    list.define(stateId, 0.0f, 1.0f, 1.0f);
    // The stored value 0 differs from the default 1, so a reset shows up as the button turning on.
    list.setParameter(stateId, 0.0f);
    ClickRecordingOwner owner;
    const Strip strip(30, 20, 2);
    NXStateButton button(&owner, strip.data(), strip.size(), &list, stateId, nullptr, {});
    button.setSize(30, 20);
    // The release is delivered directly, with no press before it. The Ctrl modifier in the event
    // is enough to choose the reset over a click.
    button.mouseUp(mouseEvent(button, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(button.getToggleState());
    EXPECT_TRUE(owner.clicks.empty());
    EXPECT_TRUE(owner.changes.empty()) << "the change message is asynchronous";
    pumpMessages();
    EXPECT_EQ(owner.changes.size(), 1u);
    EXPECT_EQ(list.getParameter(stateId), 0.0f) << "the button never writes its parameter";

    list.setParameter(stateId, 0.0f);
    // update() pulls the stored value again, so the on state that the reset left in the button
    // gives way to the parameter's 0.
    button.update();
    EXPECT_FALSE(button.getToggleState());
}

TEST(RadioButton, GroupFollowsTheParameterAndLeavesButtonsForAValueNoneStandsFor)
{
    FakeParameterList list;
    // The range 0 to 7 is wider than the three buttons made below, which stand for 0, 1 and 2.
    // Values 3 to 7 are valid but have no button.
    list.define(radioId, 0.0f, 7.0f, 2.0f);
    list.setParameter(radioId, 1.0f);
    ClickRecordingOwner owner;
    // The manager is declared before the buttons so that it outlives them: each button takes
    // itself out of the group when it is destroyed.
    NXRadioButtonManager manager;
    const Strip strip(30, 20, 2);
    juce::Component page;
    std::vector<std::unique_ptr<NXRadioButton>> buttons;
    for (int v = 0; v < 3; ++v)
    {
        buttons.push_back(std::make_unique<NXRadioButton>(&owner, &manager, v, strip.data(), strip.size(), &list,
                                                          radioId, "P", nullptr));
        page.addAndMakeVisible(*buttons.back());
    }
    // One digit per button in value order, so "010" means that only the button for 1 is on.
    auto states = [&]
    {
        juce::String s;
        for (auto& b : buttons)
            s << (b->getToggleState() ? "1" : "0");
        return s;
    };
    EXPECT_EQ(states(), "010");
    EXPECT_EQ(manager.selected_, 1);
    EXPECT_EQ(manager.buttons_.size(), 3u);
    EXPECT_EQ(buttons[0]->textX_, -2);
    EXPECT_EQ(buttons[0]->textY_, -1);

    list.setParameter(radioId, 5.0f);
    // One button's update() is enough for the whole group, since the selection lives in the shared
    // manager. It takes the 5 even though the buttons keep showing the last value they could
    // match.
    buttons[0]->update();
    EXPECT_EQ(manager.selected_, 5);
    EXPECT_EQ(states(), "010") << "no button stands for 5";

    list.setParameter(radioId, 2.0f);
    buttons[0]->update();
    EXPECT_EQ(states(), "001");

    // Ctrl on the button for 0 selects the parameter's default 2, not the value that the button
    // stands for, and the page gets no click.
    buttons[0]->mouseUp(mouseEvent(*buttons[0], juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(manager.selected_, 2) << "the default";
    EXPECT_TRUE(owner.clicks.empty());

    // A plain click: the group's value first, then the page hears the click.
    buttons[0]->setBounds(0, 0, 30, 20);
    // triggerClick() only posts a message, so nothing has changed until the queue is pumped.
    buttons[0]->triggerClick();
    pumpMessages();
    EXPECT_EQ(manager.selected_, 0);
    EXPECT_EQ(states(), "100");
    // This has to be an ASSERT, because back() on an empty container is undefined.
    ASSERT_FALSE(owner.clicks.empty());
    EXPECT_EQ(owner.clicks.back(), buttons[0].get()) << "the page hears the button turned on last";

    buttons.pop_back();
    EXPECT_EQ(manager.buttons_.size(), 2u) << "a destroyed button leaves its group";
}

TEST(ClickButton, DrawsThePressedFrameAndDimsOrShowsItsHoverPicture)
{
    const Strip strip(30, 20, 2);
    NXClickButton button(nullptr, strip.data(), strip.size(), {});
    button.setSize(30, 20);
    EXPECT_EQ(shownFrame(button, 2), 0);
    button.setState(juce::Button::buttonDown);
    EXPECT_EQ(shownFrame(button, 2), 1);
    button.setState(juce::Button::buttonOver);
    // 75 % of 255 is 191.25. The tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR(probe(button, 15, 10).getAlpha(), 191, 2) << "hovered without a picture: 75 %";
    juce::Image hover(juce::Image::ARGB, 30, 20, true, juce::SoftwareImageType());
    hover.clear(hover.getBounds(), juce::Colours::red);
    // The button is still in its hover state; with a valid hover picture it draws at full opacity
    // instead of dimming.
    button.overImage_ = hover;
    EXPECT_EQ(probe(button, 15, 10).getAlpha(), 255);
}

TEST(FXButtons, FramesByPictureHeightAndHalfOpacityWhenAnyParentIsDisabled)
{
    struct Case
    {
        int frames;
        bool over, down;
        int frame;
    };
    // Three frames are rest, hover and press. Two have no hover frame, so hovering stays on 0 and
    // a press gives 1. A single frame appears on hover and draws nothing at rest (-1), and an
    // unsupported count such as 4 also gives -1.
    for (const auto& c : { Case { 3, false, false, 0 }, Case { 3, true, false, 1 }, Case { 3, true, true, 2 },
                           Case { 2, true, false, 0 }, Case { 2, false, true, 1 }, Case { 1, false, false, -1 },
                           Case { 1, true, false, 0 }, Case { 4, true, true, -1 } })
        EXPECT_EQ(FXClickTextButton::frameFor(c.frames, c.over, c.down), c.frame) << c.frames << c.over << c.down;

    // The button is handed no frame count: the strip is 60 pixels high, and frames of 20 make
    // three.
    const Strip three(90, 20, 3);
    FXClickTextButton text(nullptr, three.data(), three.size());
    text.setSize(90, 20);
    text.setState(juce::Button::buttonOver);
    EXPECT_EQ(shownFrame(text, 3), 1);
    text.setState(juce::Button::buttonDown);
    EXPECT_EQ(shownFrame(text, 3), 2);

    const Strip two(26, 26, 2);
    juce::Component page;
    FXClickButton click(nullptr, two.data(), two.size(), true);
    page.addAndMakeVisible(click);
    click.setSize(26, 26);
    EXPECT_EQ(probe(click, 13, 13).getAlpha(), 255);
    // A component counts as enabled only if all its parents are, so disabling the page dims the
    // button without touching its own flag. Half of 255 is 127.5, hence 128 with a tolerance.
    page.setEnabled(false);
    EXPECT_NEAR(probe(click, 13, 13).getAlpha(), 128, 2);
    // The page is enabled again first, so the next reading depends on the button's own flag alone.
    page.setEnabled(true);
    click.setEnabled(false);
    EXPECT_NEAR(probe(click, 13, 13).getAlpha(), 128, 2);
}

TEST(FXButtons, RadioLookIsTheOwnersAndOverlaysHandTheMouseToTheParent)
{
    ClickRecordingOwner owner;
    const Strip strip(20, 20, 2);
    FXRadioButton radio(&owner, strip.data(), strip.size());
    radio.setSize(20, 20);
    radio.triggerClick();
    pumpMessages();
    // A click reaches the owner but leaves the toggle state alone. The button shows its second
    // frame only once somebody sets the state from outside.
    EXPECT_FALSE(radio.getToggleState());
    EXPECT_EQ(owner.clicks.size(), 1u);
    radio.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(shownFrame(radio, 2), 1);

    struct Graph : juce::Component
    {
        // Records what arrives at the parent, so the test can check both the position and the
        // component the event was readdressed to.
        void mouseDoubleClick(const juce::MouseEvent& e) override
        {
            at = e.position;
            source = e.eventComponent;
        }
        juce::Point<float> at;
        juce::Component* source = nullptr;
    } graph;
    const auto point = FXPointImages::getDefault()[0];
    ASSERT_TRUE(point.isValid());
    // The picture holds two 19 by 19 frames stacked to a height of 38, and the marker takes the
    // size of one frame.
    EXPECT_EQ(point.getBounds(), juce::Rectangle<int>(0, 0, 19, 38));
    FXRoundPoint marker(point);
    EXPECT_EQ(marker.getWidth(), 19);
    EXPECT_EQ(marker.getHeight(), 19);
    graph.addAndMakeVisible(marker);
    marker.setTopLeftPosition(40, 30);
    // The marker sits at (40, 30), so its local point (5, 6) must reach the parent as (45, 36),
    // with the parent as event component.
    marker.mouseDoubleClick(eventAt(marker, { 5.0f, 6.0f }, {}, 2));
    EXPECT_EQ(graph.source, &graph);
    EXPECT_EQ(graph.at, juce::Point<float>(45.0f, 36.0f));
    EXPECT_EQ(FXPointImages::pointColors().size(), 9u);
    EXPECT_EQ(FXPointImages::pointColors()[4], juce::Colour(0xffec0038));
}

// A picture that answers a click shows the hand, as every other button does; a dialog's title icon
// (a picture with no one to tell) does not.
TEST(FXButtons, AnImageButtonShowsTheHandOnlyWhenItAnswersAClick)
{
    ClickRecordingOwner owner;
    const Strip strip(20, 20, 1);
    FXImageButton clickable(&owner, strip.data(), strip.size());
    FXImageButton icon(nullptr, strip.data(), strip.size());
    EXPECT_EQ(clickable.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ(icon.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
}

TEST(SimpleButtons, FramesByStripHeightHoverAndPress)
{
    const Strip three(20, 20, 3);
    NXSimpleStateButton simple(nullptr, three.data(), three.size());
    simple.setSize(20, 20);
    // With three frames the toggle state plays no part in hover or press: off and on give the same
    // frames 1 and 2.
    for (bool on : { false, true })
    {
        simple.setToggleState(on, juce::dontSendNotification);
        simple.setState(juce::Button::buttonOver);
        EXPECT_EQ(shownFrame(simple, 3), 1);
        simple.setState(juce::Button::buttonDown);
        EXPECT_EQ(shownFrame(simple, 3), 2);
    }
    const Strip two(20, 20, 2);
    NXSimpleStateButton toggle(nullptr, two.data(), two.size());
    toggle.setSize(20, 20);
    // With two frames the toggle state picks the frame instead, so an on button shows frame 1 with
    // no mouse near it.
    toggle.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(shownFrame(toggle, 2), 1);
    ASSERT_TRUE(toggle.overImage_.isValid());
    EXPECT_EQ(toggle.overImage_.getWidth(), 26);

    // No setSize() here: the button takes its bounds from one 20 by 20 frame, although the two
    // pictures are 40 and 60 pixels high.
    NXDualStateButton dual(nullptr, juce::ImageFileFormat::loadFrom(two.png.getData(), two.png.getSize()),
                           juce::ImageFileFormat::loadFrom(three.png.getData(), three.png.getSize()));
    EXPECT_EQ(dual.getBounds(), juce::Rectangle<int>(0, 0, 20, 20));
}

TEST(SimpleButtons, DStateButtonClicksOncePerPressAndPicksItsHoverByWidth)
{
    ClickRecordingOwner owner;
    struct Case
    {
        int width;
        int hoverWidth;
    };
    // Hover pictures exist for widths 26 and 27. At width 30 there is none, which the check writes
    // as 0.
    for (const auto& c : { Case { 26, 26 }, Case { 27, 27 }, Case { 30, 0 } })
    {
        const Strip strip(c.width, 20, 2);
        NXDStateButton button(&owner, strip.data(), strip.size());
        EXPECT_EQ(button.overImage_.isValid() ? button.overImage_.getWidth() : 0, c.hoverWidth) << c.width;
    }
    const Strip strip(26, 20, 2);
    NXDStateButton button(&owner, strip.data(), strip.size());
    button.setSize(26, 20);
    owner.clicks.clear();
    // The click is sent inside mouseDown(), so it can be counted without pumping messages.
    button.mouseDown(mouseEvent(button, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(owner.clicks.size(), 1u) << "the click is the press";
    EXPECT_EQ(shownFrame(button, 2), 1);
    // (200, 200) is far outside the 26 by 20 button. Pumping afterwards gives a posted second
    // click the chance to be counted.
    button.mouseUp(eventAt(button, { 200.0f, 200.0f }, {}));
    pumpMessages();
    EXPECT_EQ(owner.clicks.size(), 1u) << "released outside: no second click";
    EXPECT_EQ(shownFrame(button, 2), 0);
}

TEST(SimpleButtons, ImageSelectorRowPicksAndHides)
{
    RecordingOwner owner;
    const Strip a(20, 20, 2), b(20, 20, 2), c(20, 20, 2);
    NXImageIndexButton selector("filters", { { a.data(), a.size() }, { b.data(), b.size() }, { c.data(), c.size() } },
                                nullptr, -1, &owner);
    // Each entry is 20 wide with a 1 pixel gap and no gap after the last: 3 * 21 - 1 = 62. The
    // third entry therefore starts at 2 * 21 = 42.
    EXPECT_EQ(selector.getWidth(), 3 * 21 - 1);
    EXPECT_EQ(selector.getHeight(), 20);
    selector.resized();
    EXPECT_EQ(selector.choices_[2]->getBounds(), juce::Rectangle<int>(42, 0, 20, 20));
    selector.setVisible(true);
    // The unbound selector starts at index 0, so this picks the current entry: the row still
    // hides, but no change is sent.
    selector.buttonClicked(selector.choices_[0].get());
    pumpMessages();
    EXPECT_TRUE(owner.changes.empty()) << "the chosen entry again";
    EXPECT_FALSE(selector.isVisible());
    // Shown again so that the hiding after a real change, from 0 to 2, can be seen separately.
    selector.setVisible(true);
    selector.buttonClicked(selector.choices_[2].get());
    pumpMessages();
    EXPECT_EQ(selector.index_, 2);
    EXPECT_EQ(owner.changes.size(), 1u);
    EXPECT_FALSE(selector.isVisible());
}
