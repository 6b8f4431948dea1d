// Picture labels, the picture combo box and pop-up selector, and the bound combo boxes and state
// button: which frame each shows for hover, editing and an open list; how a label's in-place editor
// is set up; what a menu choice, a dismissal and the reset and learn modifiers do.
#include "GuiTestSupport.h"
#include "gui/toolkit/FXComboBox.h"
#include "gui/toolkit/FXLabel.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXLookAndFeelWhite.h"

#include <gtest/gtest.h>

using namespace zorvtest;

namespace
{
/** A synthetic strip kept for the whole run (the image cache knows pictures by their address). */
const juce::MemoryBlock& keptStrip(int width, int frameHeight, int frames)
{
    // A deque keeps references to its elements valid while it grows at the end, so strips handed
    // out earlier survive later calls. Nothing is ever removed: a freed address could be used
    // again for another strip, and the cache might then return the old picture.
    static std::deque<juce::MemoryBlock> strips;
    return strips.emplace_back(syntheticStripPng(width, frameHeight, frames));
}

const char* dataOf(const juce::MemoryBlock& b)
{
    return static_cast<const char*>(b.getData());
}

int sizeOf(const juce::MemoryBlock& b)
{
    return static_cast<int>(b.getSize());
}

// Draws the component and turns one pixel's colour into a frame number, with -1 meaning that no
// frame was drawn. The default point lies close to the top left corner, and callers pass another
// where that one does not suit.
int shownFrame(juce::Component& c, int frames, int x = 2, int y = 2)
{
    return frameOfColour(probe(c, x, y), frames);
}

/** A box whose list the test opens and closes. */
template <typename Box> struct OpenableBox : Box
{
    using Box::Box;
    // Replaces the box's own answer, so the open state can be painted without a real pop-up
    // window.
    bool listShowing() const override { return open; }
    bool open = false;
};

struct ComboOwner : ClickRecordingOwner, juce::ComboBox::Listener
{
    // Takes the id when the callback runs, not when the selection was made, so messages must be
    // pumped before selections is read.
    void comboBoxChanged(juce::ComboBox* box) override { selections.push_back(box->getSelectedId()); }
    std::vector<int> selections;
};
} // namespace

TEST(PictureLabel, FrameFollowsHoverAndEditingAndOtherRatiosDrawNoBackground)
{
    struct Case
    {
        int frames;
        bool hovered, editing;
        int frame;
    };
    // With three frames the order is normal, hovered, editing. The number of frames follows from
    // the strip's height compared with the label's shape, and a count other than one or three
    // gives no background, which reads as -1.
    const Case cases[] = {
        { 3, false, false, 0 }, { 3, true, false, 1 },
        { 3, true, true, 2 },   { 3, false, true, 2 }, // editing wins even outside
        { 1, false, false, 0 }, { 1, true, true, 0 },  // one frame: always drawn
        { 2, true, false, -1 },                        // other ratio: no background
    };
    // Stands in for the real mouse, so the hover state does not depend on where the pointer
    // happens to be on the machine running the tests.
    FakePointer pointer;
    for (const auto& c : cases)
    {
        const auto& strip = keptStrip(60, 20, c.frames);
        FXLabel label(dataOf(strip), sizeOf(strip), "name");
        // The label gets the size of one 60 by 20 frame, so that the strip's proportions give the
        // intended number of frames.
        label.setSize(60, 20);
        label.setEditable(true);
        c.hovered ? pointer.over(label) : pointer.away();
        if (c.editing)
            label.showEditor();
        EXPECT_EQ(label.isBeingEdited(), c.editing);
        EXPECT_EQ(shownFrame(label, c.frames), c.frame)
            << c.frames << " frames, hovered " << c.hovered << ", editing " << c.editing;
        // Passing true discards the editor's contents, and the editor is closed before the label
        // goes out of scope at the end of the round. It does nothing in rounds that opened no
        // editor.
        label.hideEditor(true);
    }

    // Text is drawn over any background, and without a picture the label is a plain label of the image skin.
    for (const auto& strip : { &keptStrip(60, 20, 2), static_cast<const juce::MemoryBlock*>(nullptr) })
    {
        FXLabel label(strip != nullptr ? dataOf(*strip) : nullptr, strip != nullptr ? sizeOf(*strip) : 0, "plain");
        EXPECT_EQ(&label.getLookAndFeel(), &NXLookAndFeelV1::getDefault());
        // A minimum scale of 1 means that long text is never squeezed horizontally to fit.
        EXPECT_EQ(label.getMinimumHorizontalScale(), 1.0f);
        label.setColour(juce::Label::textColourId, juce::Colours::red);
        label.setText("MMMM", juce::dontSendNotification);
        label.setSize(60, 20);
        const auto shot = label.createComponentSnapshot(label.getLocalBounds());
        int red = 0;
        // Counts clearly red pixels rather than looking for an exact colour, because the edges of
        // the letters are blended. The limit of 10 proves that text is there without depending on
        // the shapes of the font.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
                red += shot.getPixelAt(x, y).getRed() > 128 && shot.getPixelAt(x, y).getGreen() < 80 ? 1 : 0;
        EXPECT_GT(red, 10) << "the text is drawn";
    }
}

TEST(PictureLabel, InPlaceEditorsAreSetUpForTheirSkin)
{
    FXLabel label(nullptr, 0, "gain");
    label.setText("12.5", juce::dontSendNotification);
    label.setEditable(true);
    label.setSize(80, 24);
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getText(), "12.5");
    EXPECT_EQ(editor->getJustificationType().getFlags(), juce::Justification::centred);
    EXPECT_EQ(editor->getBorder(), juce::BorderSize<int>(0));
    EXPECT_EQ(editor->getLeftIndent(), 0);
    EXPECT_EQ(editor->getTopIndent(), 4);
    EXPECT_EQ(editor->getFont().getTypefaceName(), NXLookAndFeelV1::widgetFontInfo().getFont().getTypefaceName());
    EXPECT_TRUE(editor->getWantsKeyboardFocus());
    label.hideEditor(true);

    // The white label: black text in the white skin's font, indents half the font height and the
    // rest of the editor's height split evenly.
    struct Listener : juce::Label::Listener
    {
        // Pure virtual in juce::Label::Listener, so it has to be defined even though this test has
        // no use for it.
        void labelTextChanged(juce::Label*) override {}
        void editorShown(juce::Label*, juce::TextEditor&) override { ++shown; }
        int shown = 0;
    } listener;
    FXLabelWhite white(&listener, nullptr, 0);
    EXPECT_EQ(&white.getLookAndFeel(), &NXLookAndFeelWhite::getDefault());
    EXPECT_EQ(white.findColour(juce::Label::textColourId), juce::Colours::black);
    EXPECT_TRUE(white.getName().isEmpty());
    // Cut down to whole pixels first, because the indents expected below are computed with integer
    // division.
    const int fontHeight = static_cast<int>(NXLookAndFeelWhite::getDefault().getLabelFont(white).getHeight());
    // One height is even and the other odd, so whatever the font height, one of them leaves an odd
    // remainder and exercises the rounding down. With a font 16 high, the top indents would be 14
    // / 2 = 7 and 5 / 2 = 2.
    for (int height : { 30, 21 })
    {
        white.setEditable(true);
        white.setSize(120, height);
        white.showEditor();
        auto* ed = white.getCurrentTextEditor();
        ASSERT_NE(ed, nullptr);
        EXPECT_EQ(ed->getJustificationType().getFlags(), juce::Justification::centredLeft);
        EXPECT_EQ(ed->getLeftIndent(), fontHeight / 2);
        EXPECT_EQ(ed->getTopIndent(), (height - fontHeight) / 2) << height;
        // showEditor does nothing while an editor is already open. Without this the second height
        // would be checked against the first editor, and the listener would count one editor
        // instead of two.
        white.hideEditor(true);
    }
    EXPECT_EQ(listener.shown, 2) << "the owner hears each editor";
}

TEST(PictureComboBox, FrameFollowsHoverAndTheOpenList)
{
    struct Case
    {
        int frames;
        bool hovered, open;
        int frame;
    };
    // With three frames an open list matters only under the mouse: open but not hovered still
    // shows frame 0. With two frames there is no normal picture, so nothing is drawn until the
    // mouse is over the box, then 0 closed and 1 open. A single frame is never drawn.
    const Case cases[] = {
        { 3, false, false, 0 }, { 3, false, true, 0 },   { 3, true, false, 1 },
        { 3, true, true, 2 },   { 2, false, false, -1 }, { 2, false, true, -1 },
        { 2, true, false, 0 },  { 2, true, true, 1 },    { 1, true, false, -1 },
    };
    FakePointer pointer;
    for (const auto& c : cases)
    {
        // The rule is checked twice, first as a plain function and then through real painting
        // below. A failure in the second check alone points to hover tracking, frame counting or
        // drawing rather than to the table.
        EXPECT_EQ(NXSimpleComboBox::frameFor(c.frames, c.hovered, c.open), c.frame);
        const auto& strip = keptStrip(70, 24, c.frames);
        OpenableBox<NXSimpleComboBox> box(nullptr, dataOf(strip), sizeOf(strip));
        box.setSize(70, 24);
        box.open = c.open;
        c.hovered ? pointer.over(box) : pointer.away();
        EXPECT_EQ(shownFrame(box, c.frames, 68, 1), c.frame)
            << c.frames << " frames, hovered " << c.hovered << ", open " << c.open;
        // The hover flag has to follow the pointer even in rows where no frame is drawn.
        EXPECT_EQ(box.hovered_, c.hovered);
    }
    NXSimpleComboBox plain(nullptr, nullptr, 0);
    EXPECT_EQ(&plain.getLookAndFeel(), &NXLookAndFeelV1::getDefault());
    EXPECT_EQ(plain.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST(PopupImageIndexButton, MenuTicksTheCurrentItemAndAChoiceNotifiesEvenWhenUnchanged)
{
    ScriptedPrompter prompter;
    ClickRecordingOwner owner;
    std::vector<std::pair<juce::String, juce::Image>> items;
    for (int i = 0; i < 3; ++i)
    {
        // Each item gets a strip of its own, and so its own address and its own entry in the image
        // cache.
        const auto& strip = keptStrip(44, 27, 2);
        items.emplace_back(juce::StringArray { "Neck", "Both", "Bridge" }[i],
                           juce::ImageCache::getFromMemory(dataOf(strip), sizeOf(strip)));
    }
    NXPopupImageIndexButton button(&owner, items);
    EXPECT_EQ(button.getName(), "PopupImageIndexButton");
    button.setSize(44, 27);
    EXPECT_EQ(shownFrame(button, 2), -1) << "no current item: nothing drawn";
    // Set directly, without telling the button. The first press below still has to open a menu
    // with "Neck" ticked, so the ticks must be brought up to date by the time the menu opens.
    button.index_ = 0;

    // Flattens a menu into one line for comparison: item id, then + if ticked or - if not, then
    // the text. An item that is not the button's own component shows as "?", so a wrong item type
    // fails the comparison instead of crashing.
    const auto ticks = [](const juce::PopupMenu& menu)
    {
        juce::String shown;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            auto* item =
                dynamic_cast<NXPopupImageIndexButton::CustomTextComponent*>(it.getItem().customComponent.get());
            shown << it.getItem().itemID << (item != nullptr && item->ticked_ ? "+" : "-")
                  << (item != nullptr ? item->text_ : "?") << " ";
        }
        return shown.trim();
    };
    struct Step
    {
        int answer;
        const char* menu;  // as opened
        int index;         // after the answer
        // A running total over all steps, because the same owner serves the whole table.
        // Reordering the steps means recounting this column.
        size_t clicks;     // listener calls so far
        const char* after; // ticks of the button's menu after the answer
    };
    // Menu ids are the index plus one, as JUCE keeps 0 for a menu closed without a choice. Answer
    // 2 therefore selects index 1, "Both", while answer 0 leaves index, clicks and ticks as they
    // were.
    const Step steps[] = {
        { 2, "1+Neck 2-Both 3-Bridge", 1, 1, "1-Neck 2+Both 3-Bridge" },
        { 2, "1-Neck 2+Both 3-Bridge", 1, 2, "1-Neck 2+Both 3-Bridge" }, // the current item again still notifies
        { 0, "1-Neck 2+Both 3-Bridge", 1, 2, "1-Neck 2+Both 3-Bridge" }, // dismissed (Escape): nothing
        { 3, "1-Neck 2+Both 3-Bridge", 2, 3, "1-Neck 2-Both 3+Bridge" },
    };
    for (const auto& s : steps)
    {
        button.mouseDown(mouseEvent(button, juce::ModifierKeys::leftButtonModifier));
        // Stops the test here if no menu opened, since front() on an empty list is undefined. The
        // count of exactly one also requires that the previous answer took its menu off the list.
        ASSERT_EQ(prompter.open.size(), 1u);
        EXPECT_EQ(ticks(prompter.open.front().menu), s.menu);
        EXPECT_EQ(prompter.open.front().target, &button);
        prompter.answer(s.answer);
        EXPECT_EQ(button.index_, s.index);
        EXPECT_EQ(owner.clicks.size(), s.clicks);
        // The button's own menu has to carry the new tick straight after the answer, before any
        // further press.
        EXPECT_EQ(ticks(button.menu_), s.after);
    }
    EXPECT_FALSE(button.isDown()) << "the press never shows a pressed state";

    // The items: 130 wide, as high as half the tick picture, the tick frame by state.
    juce::PopupMenu::MenuItemIterator it(button.menu_);
    ASSERT_TRUE(it.next());
    auto* item = dynamic_cast<NXPopupImageIndexButton::CustomTextComponent*>(it.getItem().customComponent.get());
    ASSERT_NE(item, nullptr);
    // Start at zero so that the sizes checked can only come from getIdealSize. The tick picture is
    // 44 high, which gives the expected 22.
    int w = 0, h = 0;
    item->getIdealSize(w, h);
    EXPECT_EQ(w, 130);
    EXPECT_EQ(h, 22);

    // Paint: the current item's picture, frame 1 under the mouse.
    for (bool over : { false, true })
    {
        // paintButton receives the hover state as an argument, so no pointer is needed. The strips
        // are made alike, so this proves the frame, not which item's picture was taken.
        const auto shot = render(44, 27, [&](juce::Graphics& g) { button.paintButton(g, over, false); });
        EXPECT_EQ(frameOfColour(shot.getPixelAt(5, 5), 2), over ? 1 : 0);
    }
}

TEST(PopupImageIndexButton, AChoiceAfterTheButtonIsGoneDoesNothing)
{
    ScriptedPrompter prompter;
    ClickRecordingOwner owner;
    auto button = std::make_unique<NXPopupImageIndexButton>(
        &owner, std::vector<std::pair<juce::String, juce::Image>> { { "A", {} }, { "B", {} } });
    button->mouseDown(mouseEvent(*button, juce::ModifierKeys::leftButtonModifier));
    // The menu is still waiting for its answer when the button is destroyed. The callback must
    // notice that and return before it touches index_ or the listeners.
    button.reset();
    prompter.answer(2);
    EXPECT_TRUE(owner.clicks.empty());
}

TEST(BoundStateButton, ShowsOnAboveZeroAtFirstAndFromHalfOnUpdate)
{
    FakeParameterList list;
    constexpr int id = 30;
    list.define(id, 0.0f, 1.0f, 1.0f);
    const auto& strip = keptStrip(30, 20, 2);
    struct Case
    {
        float value;
        bool first, updated;
    };
    // The two rules differ between 0 and 0.5: 0.3 is on when the button is built, because it is
    // above zero, but off after update, because it is below one half. At 0.5 both rules say on.
    for (const auto& c : { Case { 0.3f, true, false }, Case { 0.5f, true, true }, Case { 0.0f, false, false },
                           Case { 1.0f, true, true } })
    {
        list.setParameter(id, c.value);
        // A new button for each value, since the first rule applies only during construction. The
        // parameter must already hold the value at that point.
        FXStateButton button(nullptr, dataOf(strip), sizeOf(strip), &list, id);
        EXPECT_EQ(button.getToggleState(), c.first) << c.value;
        EXPECT_EQ(button.getTooltip(), list.params[id]->fullText);
        button.update();
        EXPECT_EQ(button.getToggleState(), c.updated) << c.value;
    }
}

TEST(BoundStateButton, CtrlResetsWithAClickAndRightOrAltOpensTheWindowOnlyWhenBound)
{
    FakeParameterList list;
    constexpr int id = 31;
    const auto& strip = keptStrip(30, 20, 2);
    int windows = 0;
    // A reference to the one opener that all controls share, so assigning to it replaces the real
    // window for everybody. It is put back at the end, as the lambda refers to the local counter
    // and must not outlive this test.
    auto& opener = NXAutomationControl::automationWindowOpener();
    const auto previous = opener;
    opener = [&](NXAutomationControl&) { ++windows; };
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    const auto alt = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    struct Case
    {
        bool bound, automatable, resettable;
        juce::ModifierKeys mods;
        int windows;
        size_t clicks;
        bool on;
    };
    const Case cases[] = {
        { true, true, true, ctrl, 0, 1, true },   // reset to the default (1 > 0), heard as a click
        { true, true, false, ctrl, 0, 0, false }, // not resettable: a plain press, no release follows
        { true, true, true, right, 1, 0, false },  { true, true, true, alt, 1, 0, false },
        { true, false, true, right, 0, 0, false }, // not automatable
        { false, true, true, ctrl, 0, 0, false },  // unbound: modifiers mean nothing
        { false, true, true, right, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        windows = 0;
        // Defined again for each row with the row's flags and a default of 1, then set to 0. The
        // button therefore starts off, and only a reset to the default can turn it on.
        list.define(id, 0.0f, 1.0f, 1.0f, c.automatable, c.resettable);
        list.setParameter(id, 0.0f);
        ClickRecordingOwner owner;
        FXStateButton button(&owner, dataOf(strip), sizeOf(strip), c.bound ? &list : nullptr, c.bound ? id : -1);
        button.setSize(30, 20);
        // Only the press is sent. A JUCE button normally clicks on release, so a click counted
        // here can only come from the reset itself.
        button.mouseDown(mouseEvent(button, c.mods));
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(owner.clicks.size(), c.clicks);
        EXPECT_EQ(button.getToggleState(), c.on);
    }
    opener = previous;
}

TEST(BoundComboBox, CtrlSelectsTheDefaultItemAndUpdateTruncates)
{
    FakeParameterList list;
    constexpr int id = 32;
    list.define(id, 0.0f, 4.0f, 2.0f);
    ComboOwner owner;
    const auto& strip = keptStrip(60, 20, 3);
    FXComboBox box(&owner, dataOf(strip), sizeOf(strip), &list, id);
    for (int i = 1; i <= 5; ++i)
        box.addItem("Item " + juce::String(i), i);
    // Starts away from the default and without a notification, so the reset is a real change and
    // the only entry in the owner's list.
    box.setSelectedId(1, juce::dontSendNotification);
    EXPECT_EQ(box.getTooltip(), list.params[id]->fullText);

    box.mouseDown(
        mouseEvent(box, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    // A combo box tells its listeners through the message queue, so the owner has heard nothing
    // until this has run.
    pumpMessages();
    // Item ids are the parameter value plus one: the default 2 selects id 3.
    EXPECT_EQ(box.getSelectedId(), 3);
    EXPECT_EQ(owner.selections, std::vector<int> { 3 }) << "the owner hears the reset";

    struct Case
    {
        float value;
        int id;
    };
    // The value is cut down to a whole number and then raised by one: 1.9 gives id 2, and 2.999
    // gives 3 where rounding would give 4. The row for -1.5 expects 5, which is also what the 4.0
    // row before it leaves selected, so keep the two together.
    for (const auto& c :
         { Case { 1.9f, 2 }, Case { 0.0f, 1 }, Case { 4.0f, 5 }, Case { -1.5f, 5 }, Case { 2.999f, 3 } })
    {
        list.setParameter(id, c.value);
        box.update();
        EXPECT_EQ(box.getSelectedId(), c.id) << c.value;
    }
    // Gives any notification queued by the updates the chance to arrive. Without it the count
    // could not show that none was sent.
    pumpMessages();
    EXPECT_EQ(owner.selections.size(), 1u) << "updates tell no listener";

    // Unbound: Ctrl is a plain press.
    FXComboBox unbound(&owner, dataOf(strip), sizeOf(strip), nullptr, -1);
    unbound.addItem("A", 1);
    unbound.addItem("B", 2);
    unbound.setSelectedId(2, juce::dontSendNotification);
    unbound.setEnabled(false); // keeps the plain press from opening a menu without a display
    unbound.mouseDown(mouseEvent(
        unbound, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)));
    EXPECT_EQ(unbound.getSelectedId(), 2);
}

TEST(ImageComboBox, DrawsTheSelectedItemsPictureAndItsLowerHalfWhileOpen)
{
    FakeParameterList list;
    constexpr int id = 33;
    list.define(id, 0.0f, 2.0f, 0.0f);
    OpenableBox<NXComboBoxV1> box(nullptr, &list, id);
    box.setSize(26, 26);
    // Fully transparent, so the item's text does not appear over its picture.
    EXPECT_EQ(box.findColour(juce::ComboBox::textColourId), juce::Colour(0x00000000));
    EXPECT_EQ(probe(box, 13, 13).getAlpha(), 0) << "no pictures: nothing drawn";
    // Item k's picture: frames 2k (normal) and 2k + 1 (open) of one strip, cut apart.
    const auto& strip = keptStrip(26, 26, 6);
    const auto all = juce::ImageCache::getFromMemory(dataOf(strip), sizeOf(strip));
    for (int k = 0; k < 3; ++k)
    {
        box.addItem("Item " + juce::String(k + 1), k + 1);
        // The strip is 26 by 156, and item k takes the 52 rows from 52k: item 1 gets rows 52 to
        // 103, which are frames 2 and 3. The copy gives each item a picture of its own instead of
        // a view into the strip. Pictures are matched to items by position, so both must be added
        // in the same order.
        box.itemImages.push_back(all.getClippedImage({ 0, 52 * k, 26, 52 }).createCopy());
    }
    struct Case
    {
        int selected;
        bool open;
        int frame;
    };
    // Id 0 means nothing is selected, and the first item's picture is shown. Otherwise the frame
    // is 2 * (id - 1), plus one while open: id 2 gives 2 or 3, and id 3 open gives 5.
    for (const auto& c : { Case { 0, false, 0 }, Case { 2, false, 2 }, Case { 2, true, 3 }, Case { 3, true, 5 } })
    {
        box.setSelectedId(c.selected, juce::dontSendNotification);
        box.open = c.open;
        EXPECT_EQ(frameOfColour(probe(box, 13, 13), 6), c.frame) << c.selected << (c.open ? " open" : "");
    }
}
