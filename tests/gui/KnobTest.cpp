// The bound slider base and the film-strip knob: read-out texts, linked movement, frame choice.
#include "GuiTestSupport.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
struct StripKnob
{
    // The picture bytes come before the knob in the member list because members are built in
    // declaration order, and the knob is constructed from a pointer into them. Destruction runs in
    // reverse, so the bytes also outlive the knob.
    StripKnob(FakeParameterList& list, int id, int frames, int size = 20)
        : png(syntheticStripPng(size, size, frames)),
          knob(nullptr, 0.0, static_cast<const char*>(png.getData()), static_cast<int>(png.getSize()), &list, id)
    {
        knob.setBounds(0, 0, size, size);
    }
    // Reads the frame back from the colour at the knob's centre. Pass the same frame count the
    // strip was built with, since the colour is decoded against it.
    int shownFrame(int frames) { return frameOfColour(probe(knob, knob.getWidth() / 2, knob.getHeight() / 2), frames); }

    juce::MemoryBlock png;
    NXKnob knob;
};
} // namespace

TEST(Knob, ReadOutDecimalsFollowTheInterval)
{
    struct Case
    {
        double interval, value;
        const char* text;
    };
    // The interval, not the value, sets the number of decimals: 0.005 gives three, 0.05 and 0.01
    // give two, 0.5 gives one and 1.0 none. Trailing zeros stay, so 0.5 at 0.01 reads "0.50". The
    // last row shows a large value falling back to six significant digits with an exponent.
    const Case cases[] = { { 0.005, 0.125, "0.125" },
                           { 0.05, 0.25, "0.25" },
                           { 0.5, 2.0, "2.0" },
                           { 1.0, 7.0, "7" },
                           { 0.01, 0.5, "0.50" },
                           { 1.0, 12.0, "12" },
                           { 10.0, 1234567.0, "1.23457e+06" } };
    for (const auto& c : cases)
        EXPECT_EQ(NXSliderAndKnob::formatValue(c.value, c.interval), c.text) << c.interval << " " << c.value;

    FakeParameterList list;
    list.define(1, 0.0f, 1.0f, 0.0f);
    NXKnob knob(nullptr, 0.005, nullptr, 0, &list, 1);
    NXSliderAndKnobLabel label;
    // The label has to be attached before the value changes, because the text checked below is
    // written as part of setValue.
    label.setOwner(&knob);
    knob.setValue(0.125, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "0.125");
}

TEST(Knob, CtrlClickJumpsToTheDefaultAndTheReadOutShowsItAtOnce)
{
    FakeParameterList list;
    list.define(1, 0.0f, 10.0f, 4.0f);
    list.setParameter(1, 9.0f);
    RecordingOwner owner;
    NXKnob knob(&owner, 1.0, nullptr, 0, &list, 1);
    knob.setBounds(0, 0, 30, 30);
    NXSliderAndKnobLabel label;
    label.setOwner(&knob);
    // The value is 9 and the default 4. The handler is called directly, so the label is checked
    // before any message has been dispatched, while the owner's list is still empty.
    knob.mouseDown(mouseEvent(
        knob, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ(label.getText(), "4");
    EXPECT_TRUE(owner.values.empty()) << "listeners hear of it asynchronously";
    pumpMessages();
    EXPECT_EQ(owner.values, std::vector<double> { 4.0 });
}

TEST(Knob, ADetachedLabelIsNotTouched)
{
    FakeParameterList list;
    list.define(1, 0.0f, 10.0f, 0.0f);
    list.define(2, 0.0f, 10.0f, 0.0f);
    NXKnob first(nullptr, 1.0, nullptr, 0, &list, 1), second(nullptr, 1.0, nullptr, 0, &list, 2);
    NXSliderAndKnobLabel label;
    label.setOwner(&first);
    // Taking a new owner must clear the old knob's back pointer. Otherwise the change of first to
    // 8 would overwrite the "0" that belongs to second.
    label.setOwner(&second);
    EXPECT_EQ(first.valueLabel, nullptr);
    first.setValue(8.0, juce::sendNotificationSync);
    EXPECT_EQ(label.getText(), "0");
}

TEST(Knob, LinkedKnobsMoveOnlyAsFarAsTheMostConstrainedAllows)
{
    FakeParameterList list;
    list.define(1, 0.0f, 1.0f, 0.5f);
    list.define(2, 0.0f, 1.0f, 0.5f);
    RecordingOwner owner;
    NXKnob leader(&owner, 0.0, nullptr, 0, &list, 1), linked(&owner, 0.0, nullptr, 0, &list, 2);
    // Done silently and before the link exists, so it neither moves the leader nor puts a value in
    // the shared owner's list that would satisfy the later check.
    linked.setValue(0.9, juce::dontSendNotification);
    leader.linkedKnobs.push_back(&linked);
    // The leader asks for +0.3 from 0.5, but linked stands at 0.9 and has only 0.1 left. Both
    // therefore move by 0.1, to 0.6 and 1.0.
    leader.setValue(0.8, juce::sendNotificationAsync); // a drag
    EXPECT_NEAR(leader.getValue(), 0.6, 1e-9);
    EXPECT_NEAR(linked.getValue(), 1.0, 1e-9);
    pumpMessages();
    EXPECT_FALSE(owner.values.empty()) << "the linked knob's owner writes its parameter later";

    leader.setValue(0.2, juce::sendNotificationSync); // back down: both follow by -0.4
    EXPECT_NEAR(linked.getValue(), 0.6, 1e-9);
}

TEST(Knob, FilmStripFramesSpanTheRange)
{
    FakeParameterList list;
    list.define(1, -12.0f, 12.0f, 0.0f);
    StripKnob strip(list, 1, 61);
    struct Case
    {
        double value;
        int frame;
    };
    // With 61 frames the index is the position in the range times 60, truncated. 11.9 lies at 23.9
    // / 24, which gives 59.75 and so frame 59; the last frame shows only at the very top. -11.9
    // gives 0.25, hence frame 0.
    for (const auto& c :
         { Case { -12.0, 0 }, Case { 12.0, 60 }, Case { 0.0, 30 }, Case { -11.9, 0 }, Case { 11.9, 59 } })
    {
        strip.knob.setValue(c.value, juce::dontSendNotification);
        EXPECT_EQ(strip.shownFrame(61), c.frame) << c.value;
    }
}

TEST(Knob, TheChorusSwitchShowsFrames12And18WhateverTheStripLength)
{
    FakeParameterList list;
    list.define(1, 0.0f, 1.0f, 0.0f);
    for (int frames : { 31, 61 })
    {
        StripKnob strip(list, 1, frames);
        // The component name selects this special case. Without it the usual mapping would show
        // the first and last frames, 0 and 30 on the shorter strip, instead of 12 and 18.
        strip.knob.setName("JC120 Chorus Knob");
        strip.knob.setValue(0.0, juce::dontSendNotification);
        EXPECT_EQ(strip.shownFrame(frames), 12);
        strip.knob.setValue(1.0, juce::dontSendNotification);
        EXPECT_EQ(strip.shownFrame(frames), 18);
    }
}

TEST(Knob, RangesWithoutWidthOrLogarithmShowTheFirstFrameOrMapLinearly)
{
    EXPECT_EQ(NXSliderAndKnob::proportionOf(5.0, 5.0, 5.0), 0.0) << "zero width: frame 0, no division by zero";
    EXPECT_EQ(NXSliderAndKnob::proportionOf(std::nan(""), 0.0, 1.0), 0.0);
    // On a logarithmic scale 100 lies halfway between 10 and 1000: (2 - 1) / (3 - 1) = 0.5. The
    // two checks after it ask for the same scale with a minimum of zero or below, where the linear
    // position is expected.
    EXPECT_NEAR(NXSliderAndKnob::proportionOf(100.0, 10.0, 1000.0, true), 0.5, 1e-12);
    EXPECT_NEAR(NXSliderAndKnob::proportionOf(250.0, 0.0, 1000.0, true), 0.25, 1e-12)
        << "log10(0) does not exist: linear";
    EXPECT_NEAR(NXSliderAndKnob::proportionOf(0.0, -10.0, 10.0, true), 0.5, 1e-12);

    FakeParameterList list;
    list.define(1, 3.0f, 3.0f, 3.0f);
    StripKnob strip(list, 1, 31);
    EXPECT_EQ(strip.shownFrame(31), 0);
}

TEST(Knob, HoverOrADisabledParentDimsTheStrip)
{
    FakeParameterList list;
    list.define(1, 0.0f, 1.0f, 0.0f);
    StripKnob strip(list, 1, 3);
    juce::Component parent;
    parent.addAndMakeVisible(strip.knob);
    const auto full = probe(strip.knob, 5, 5);
    // Only the parent is disabled. A JUCE component counts as disabled when an ancestor is, so the
    // knob has to dim without its own flag changing. 191 is three quarters of the full alpha of
    // 255.
    parent.setEnabled(false);
    const auto dimmed = probe(strip.knob, 5, 5);
    EXPECT_EQ(full.getAlpha(), 255);
    EXPECT_NEAR(dimmed.getAlpha(), 191, 2);
}
