// The index and menu buttons and the dark skin: stepping and wrapping, the menus they offer (ids,
// texts, enabled and ticked items) without showing them, what a menu answer sets and when the page
// hears of it, and the dark skin's fixed answers and drawing.
#include "GuiTestSupport.h"
#include "gui/toolkit/NXIndexButton.h"
#include "gui/toolkit/NXLookAndFeel.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
constexpr int switchId = 30;

// Plain copies of the fields that the tests compare, so they stay readable after the menu is gone.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Keeps the menu's own order, so a position in the result is also the index of the value. Submenus
// are not descended into.
std::vector<MenuItem> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
    return items;
}

} // namespace

TEST(IndexButton, StepsAndWrapsBoundOrByStripFrames)
{
    FakeParameterList list;
    list.define(switchId, 0.0f, 3.0f, 1.0f);
    list.setParameter(switchId, 3.0f);
    const juce::StringArray names { "Off", "Low", "Mid", "High" };
    NXIndexButton bound(nullptr, nullptr, 0, &list, switchId, &names, true);
    EXPECT_EQ(bound.index_, 3);
    // clicked() is called directly, so the step happens at once and no messages need pumping.
    bound.clicked();
    EXPECT_EQ(bound.index_, 0) << "3 wraps to 0 in 0..3";
    EXPECT_EQ(bound.nameOf(9), "") << "no entry: no name, no read past the table";

    // Static for the same reason that strips are kept elsewhere: the image cache goes by address,
    // so the buffer must not be freed and reused during the run.
    static const auto strip = syntheticStripPng(20, 20, 5);
    NXIndexButton unbound(nullptr, static_cast<const char*>(strip.getData()), static_cast<int>(strip.getSize()),
                          nullptr, -1, nullptr, true);
    unbound.setSize(20, 20);
    juce::String seen;
    // Without a list the range comes from the strip, 100 / 20 = 5 frames. Each pass probes before
    // it clicks, so six passes read 0 to 4 and then 0 after the wrap.
    for (int i = 0; i < 6; ++i)
    {
        seen << frameOfColour(probe(unbound, 10, 10), 5);
        unbound.clicked();
    }
    EXPECT_EQ(seen, "012340");

    RecordingOwner owner;
    NXIndexButton ctrl(nullptr, nullptr, 0, &list, switchId, &names, true);
    ctrl.addChangeListener(&owner);
    // The parameter still holds 3, so this button starts there. The Ctrl release goes to the
    // default 1, where a step would have wrapped to 0.
    ctrl.mouseUp(mouseEvent(ctrl, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(ctrl.index_, 1) << "the default";
    pumpMessages();
    EXPECT_EQ(owner.changes.size(), 1u);

    // The last argument false makes a button that only displays its value, and it does so by being
    // disabled.
    NXIndexButton display(nullptr, nullptr, 0, &list, switchId, &names, false);
    EXPECT_FALSE(display.isEnabled());
}

TEST(PopUpIndexButton, MenuModelAndTheAnswerReachThePageAfterTheMenuCloses)
{
    FakeParameterList list;
    list.define(switchId, 0.0f, 3.0f, 0.0f);
    list.setParameter(switchId, 2.0f);
    ClickRecordingOwner page;
    // The button is never handed this object, yet its menu requests land in the open list. The
    // test reads them there and decides when and how they are answered.
    ScriptedPrompter prompter;
    const juce::StringArray names { "pow1", "Power", "maj", "min" };
    NXPopUpIndexButton button(&page, nullptr, 0, &list, switchId, &names, "Root: ");
    // The flags go by value index, so this greys out "Power", the second entry.
    button.itemEnabled_[1] = false;

    button.clicked();
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_TRUE(button.getToggleState()) << "pressed while the menu is open";
    EXPECT_EQ(prompter.open.front().itemHeight, 15);
    const auto items = itemsOf(prompter.open.front().menu);
    ASSERT_EQ(items.size(), 4u);
    // Item ids are the index plus one, because an answer of 0 means that the menu was dismissed.
    EXPECT_EQ(items[0].id, 1);
    // A lower-case "pow" is written out as "power" in the menu text, so "pow1" reads "power1",
    // while "Power" stays as it is.
    EXPECT_EQ(items[0].text, "power1");
    EXPECT_EQ(items[1].text, "Power") << "case-sensitive";
    EXPECT_FALSE(items[1].enabled);
    EXPECT_TRUE(items[2].ticked);
    EXPECT_FALSE(items[3].ticked);
    EXPECT_TRUE(page.clicks.empty()) << "nothing is known before the answer";

    // Id 4 is index 3. The answer stores the index, releases the button and then counts as the
    // page's click.
    prompter.answer(4);
    EXPECT_EQ(button.index_, 3);
    EXPECT_TRUE(button.menuChosen_);
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(page.clicks.size(), 1u);

    button.clicked();
    // A dismissal leaves the index alone but still clicks the page, so menuChosen_ is what tells a
    // listener whether anything was picked.
    prompter.answer(0);
    EXPECT_EQ(button.index_, 3) << "dismissed";
    EXPECT_FALSE(button.menuChosen_);
    EXPECT_EQ(page.clicks.size(), 2u);

    // The range 0 to 60 gives 61 entries against only four names. Index 55 falls back to its
    // number counted from one, "56".
    list.define(switchId + 1, 0.0f, 60.0f, 0.0f);
    NXPopUpIndexButton wide(&page, nullptr, 0, &list, switchId + 1, &names, {});
    const auto many = itemsOf(wide.buildMenu());
    ASSERT_EQ(many.size(), 61u);
    EXPECT_EQ(many[55].text, "56") << "a value past the names table shows its number";
    EXPECT_TRUE(many[55].enabled) << "a value past the flags stays enabled";

    // The same wide parameter with the yes/no table gives two items, so this table limits the menu
    // whatever the range is.
    NXPopUpIndexButton yesNo(&page, nullptr, 0, &list, switchId + 1, &NXPopUpIndexButton::boolNames(), {});
    const auto two = itemsOf(yesNo.buildMenu());
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].id, 2);
    EXPECT_EQ(two[1].text, "Yes");
}

TEST(PopUpClickButton, NumberedItemsAndTheResult)
{
    ClickRecordingOwner page;
    ScriptedPrompter prompter;
    NXPopUpClickButtonV1 button(&page, nullptr, 0, nullptr, 3);
    EXPECT_EQ(button.result_, -1);
    EXPECT_TRUE(button.overImage_.isValid());
    button.clicked();
    ASSERT_EQ(prompter.open.size(), 1u);
    EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "1", "2", "3" }));
    // A dismissal is stored too: result_ goes from -1, no answer yet, to 0, and the page still
    // hears a click.
    prompter.answer(0);
    EXPECT_EQ(button.result_, 0);
    EXPECT_EQ(page.clicks.size(), 1u);

    juce::PopupMenu own;
    own.addItem(7, "Export MIDI");
    // A menu set here replaces the numbered one, and its own ids come back unchanged: answering 7
    // gives result_ 7. The answered request has left the list, so front() is the new one.
    button.menu_ = &own;
    button.clicked();
    EXPECT_EQ(prompter.open.front().choices, juce::StringArray({ "Export MIDI" }));
    prompter.answer(7);
    EXPECT_EQ(button.result_, 7);
}

TEST(DarkSkin, FixedAnswersFontsAndColours)
{
    auto& skin = NXLookAndFeel::getDefault();
    EXPECT_EQ(&skin, &NXLookAndFeel::getDefault());
    EXPECT_EQ(skin.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xff006092));
    EXPECT_EQ(skin.findColour(juce::ComboBox::arrowColourId), juce::Colour(0x7fd7aa5f));
    EXPECT_EQ(skin.getDefaultScrollbarWidth(), 12);
    EXPECT_TRUE(skin.areScrollbarButtonsVisible());

    juce::TextButton button;
    // 16 and 17 sit on either side of the step: up to 16 pixels the font is 12 high, and at 17 it
    // is already 15.
    for (const auto& [height, fontHeight] : { std::pair<int, float> { 16, 12.0f }, { 17, 15.0f } })
    {
        const auto font = skin.getTextButtonFont(button, height);
        EXPECT_EQ(font.getTypefaceName(), "Verdana");
        EXPECT_EQ(font.getHeight(), fontHeight) << height;
    }
    // Width starts at an arbitrary 77 to show that the skin leaves it untouched, while the height
    // becomes 15 despite the 24 asked for.
    int width = 77, height = 0;
    skin.getIdealPopupMenuItemSize("A very long menu entry indeed", false, 24, width, height);
    EXPECT_EQ(height, 15);
    EXPECT_EQ(width, 77) << "the width is the menu's";

    juce::Component window;
    window.setBounds(0, 0, 400, 30);
    juce::TextButton minimise, maximise, close;
    juce::DocumentWindow dummy("w", juce::Colours::black, 0, false);
    // The last argument asks for buttons on the left, but the skin places them from the right
    // regardless: close at 374, maximise at 348 after a 5 pixel gap, and minimise at 327 with no
    // gap.
    skin.positionDocumentWindowButtons(dummy, 0, 0, 400, 24, &minimise, &maximise, &close, true);
    EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(400 - 21 - 5, 0, 21, 24));
    EXPECT_EQ(maximise.getX(), close.getX() - 21 - 5);
    EXPECT_EQ(minimise.getX(), maximise.getX() - 21);
}

TEST(DarkSkin, DisabledControlsDrawNoOutlineAndFaintArrows)
{
    auto& skin = NXLookAndFeel::getDefault();
    juce::Component parent;
    juce::TextEditor editor;
    parent.addAndMakeVisible(editor);
    // The editor has no skin of its own and inherits this one from its parent.
    parent.setLookAndFeel(&skin);
    editor.setSize(60, 20);
    const auto enabled = render(60, 20, [&](juce::Graphics& g) { skin.drawTextEditorOutline(g, 60, 20, editor); });
    const auto outline = enabled.getPixelAt(30, 0); // the blue outline under the bevel's shade
    EXPECT_EQ(outline.getAlpha(), 255);
    EXPECT_GT(outline.getBlue(), outline.getRed() + 100) << "the unfocused outline";
    // Only the parent is disabled; the editor then reports itself disabled too, and the outline
    // pixel stays fully transparent.
    parent.setEnabled(false);
    const auto disabled = render(60, 20, [&](juce::Graphics& g) { skin.drawTextEditorOutline(g, 60, 20, editor); });
    EXPECT_EQ(disabled.getPixelAt(30, 0).getAlpha(), 0);

    juce::ComboBox box;
    box.setLookAndFeel(&skin);
    box.setSize(80, 20);
    auto arrowAlpha = [&]
    {
        const auto shot =
            render(80, 20, [&](juce::Graphics& g) { skin.drawComboBox(g, 80, 20, false, 60, 0, 20, 20, box); });
        // The button area spans x 60 to 80, so 70 is its middle, and y 14 lies in the lower half.
        return shot.getPixelAt(70, 14).getAlpha(); // inside the lower arrow
    };
    const int bright = arrowAlpha();
    box.setEnabled(false);
    const int faint = arrowAlpha();
    EXPECT_GT(bright, faint);
    // The bound is 127 * 4 / 10 = 50 in integer arithmetic, plus 12 and 4, so 66. 0x7f is the
    // alpha of the skin's arrow colour.
    EXPECT_LT(faint, 0x7f * 4 / 10 + 0x0c + 4);
    box.setLookAndFeel(nullptr);
    parent.setLookAndFeel(nullptr);
}
