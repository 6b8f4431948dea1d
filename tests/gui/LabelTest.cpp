// Value labels: prefix, value and unit; the in-place editor starts from the bare value; the shared
// knob read-out lets a typed value stand only when it is a new number in the knob's range; a knob
// and its read-out never keep a pointer to the other once one has gone.
#include "GuiTestSupport.h"
#include "gui/toolkit/NXKnob.h"
#include "gui/toolkit/NXLookAndFeel.h"
#include "gui/toolkit/NXSliderAndKnobLabel.h"

#include <gtest/gtest.h>

using namespace zorvtest;

TEST(ValueLabel, ShowsPrefixValueSuffixAndEditsTheBareValue)
{
    NXLabel label(" ms", "", nullptr, 0);
    label.prefix_ = "Delay ";
    label.setText("250", juce::dontSendNotification);
    EXPECT_EQ(label.getText(), "Delay 250 ms");
    EXPECT_EQ(&label.getLookAndFeel(), &NXLookAndFeel::getDefault());
    EXPECT_FALSE(label.isEditableOnSingleClick());

    label.setEditable(true);
    label.setSize(80, 16);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getText(), "250");
    EXPECT_EQ(editor->getHighlightedRegion(), juce::Range<int>(0, 3));
    EXPECT_EQ(editor->findColour(juce::TextEditor::outlineColourId), juce::Colour(0xffeb9b0f)) << "no picture";
    editor->setText("", false);
    editor->insertTextAtCaret("-12x.5"); // typed: the restriction drops the letter
    EXPECT_EQ(editor->getText(), "-12.5");
    label.hideEditor(true);
}

TEST(KnobReadout, TypedTextStandsOnlyAsANewNumberInRange)
{
    struct Case
    {
        const char* typed;
        bool stands;
    };
    for (const auto& c : { Case { "-0.5", true }, Case { "0.5-", false }, Case { "0.2.5", false }, Case { ".5", false },
                           Case { "5.", false }, Case { "", false }, Case { "--1", false }, Case { "1.01", false },
                           Case { "1", true }, Case { "0.25", false } })
        EXPECT_EQ(NXSliderAndKnobLabel::accepts(c.typed, -1.0, 1.0, 0.25), c.stands) << c.typed;

    FakeParameterList list;
    list.define(3, -1.0f, 1.0f, 0.0f);
    list.setParameter(3, 0.25f);
    NXKnob knob(nullptr, 0.05, nullptr, 0, &list, 3);
    knob.setTextValueSuffix(" dB");
    NXSliderAndKnobLabel readout;
    readout.setOwner(&knob);
    EXPECT_EQ(readout.getText(), "0.25 dB");
    readout.setSize(60, 16);
    for (const auto& [typed, shown] :
         { std::pair<const char*, const char*> { "7", "0.25 dB" }, { "0.25", "0.25 dB" }, { "-0.5", "-0.5" } })
    {
        readout.showEditor();
        auto* editor = readout.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(typed, false);
        readout.textEditorReturnKeyPressed(*editor);
        EXPECT_EQ(readout.getText(), shown) << typed;
        readout.hideEditor(true);
    }
}

TEST(KnobReadout, NeitherSideKeepsAPointerToTheOtherOnceItHasGone)
{
    FakeParameterList list;
    list.define(3, 0.0f, 10.0f, 0.0f);
    NXSliderAndKnobLabel readout;
    {
        NXKnob knob(nullptr, 1.0, nullptr, 0, &list, 3);
        readout.setOwner(&knob);
    }
    EXPECT_EQ(readout.getOwner(), nullptr);

    NXKnob knob(nullptr, 1.0, nullptr, 0, &list, 3);
    {
        NXSliderAndKnobLabel shortLived;
        shortLived.setOwner(&knob);
        EXPECT_EQ(knob.valueLabel, &shortLived);
    }
    EXPECT_EQ(knob.valueLabel, nullptr);
    knob.setValue(4.0, juce::sendNotificationSync); // would write into the gone label
}
