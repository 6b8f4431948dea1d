// The editor's table (zebra and hover rows, double click and Return, press, drag and release on the
// selected row) and the MIDI-CC assignment window on it: the source texts, the column widths, the
// preselected row and what each of its buttons does to the controller map and the learn slot.
#include "../guitar/GuitarRig.h"
#include "GuiTestSupport.h"
#include "gui/toolkit/NXAutomationControl.h"
#include "gui/toolkit/NXAutomationWindowV1.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zorvtest;

namespace
{
struct RecordingModel : NXTableListBoxModel
{
    int getNumRows() override { return 10; }
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    void cellClicked(int row, int column, const juce::MouseEvent&) override
    {
        calls.add("click " + juce::String(row) + "/" + juce::String(column));
    }
    void cellDoubleClicked(int row, int column, const juce::MouseEvent&) override
    {
        calls.add("double " + juce::String(row) + "/" + juce::String(column));
    }
    void onRowDoubleClicked(int row) override { calls.add("row " + juce::String(row)); }
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override
    {
        juce::String dragged;
        for (int i = 0; i < rows.size(); ++i)
            dragged << rows[i] << " ";
        calls.add("drag " + dragged.trim());
        return description;
    }

    juce::StringArray calls;
    juce::var description { juce::String() };
};

struct Table
{
    explicit Table(NXTableListBoxModel& model) : table("list", &model)
    {
        table.getHeader().addColumn("A", 1, 100);
        table.getHeader().addColumn("B", 2, 100);
        table.setSize(300, 26 * 7);
        table.updateContent();
    }
    TableRowComp& row(int r)
    {
        auto* c = dynamic_cast<TableRowComp*>(table.getComponentForRowNumber(r));
        EXPECT_NE(c, nullptr) << r;
        return *c;
    }
    NXTableListBoxV1 table;
};

juce::MouseEvent rowEvent(juce::Component& c, int x, bool dragged, int clicks = 1)
{
    const juce::Point<float> at(static_cast<float>(x), 10.0f);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, at, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, dragged ? at.translated(0.0f, -12.0f) : at, now,
                            clicks, dragged);
}

/** A bound control for the window, without a widget around it. */
struct BoundControl : NXAutomationControl
{
    BoundControl(NXParameterList& list, int id) : NXAutomationControl(nullptr, &list, id) {}
    void update() override {}
};

/** The content as the window holds it, in a frame without a desktop window; it counts the ends of
    the modal state (a real modal window needs a display: the window tests show that one). */
struct CountingContent : NXAutomationContentV1
{
    using NXAutomationContentV1::NXAutomationContentV1;
    void endModalState(juce::DocumentWindow&) override { ++closes; }
    int closes = 0;
};

struct CCWindowRig
{
    CCWindowRig(NXParameterList& list, int id) : control(list, id), content(&control, &frame)
    {
        frame.setContentNonOwned(&content, true);
    }
    ~CCWindowRig() { frame.clearContentComponent(); }
    void press(FXClickButton& b) { content.buttonClicked(&b); }
    BoundControl control;
    juce::DocumentWindow frame { "CPC", juce::Colours::white, 0, false };
    CountingContent content;
};

constexpr int param = 7, other = 8;
} // namespace

TEST(TableListBox, RowsAreZebraStripedSelectedAndHovered)
{
    RecordingModel model;
    Table t(model);
    EXPECT_EQ(t.table.getRowHeight(), 26);
    EXPECT_EQ(t.table.getHeader().getHeight(), 26);
    EXPECT_FALSE(t.table.getViewport()->isHorizontalScrollBarShown());
    FakePointer pointer;
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(probe(t.row(r), 5, 5), juce::Colour(r % 2 == 0 ? 0xffffffff : 0xfffafafa)) << r;
    EXPECT_EQ(probe(t.row(0), 5, 25).getAlpha(), 0) << "the bottom pixel row separates the rows";

    struct Case
    {
        bool selected, hovered;
        juce::uint32 colour;
    };
    for (const auto& c :
         { Case { true, false, 0xffa2e2f6 }, Case { true, true, 0xff66d0f4 }, Case { false, true, 0xffd0f0fa } })
    {
        t.table.selectRow(c.selected ? 3 : 2);
        auto& row = t.row(3);
        c.hovered ? pointer.over(row) : pointer.away();
        EXPECT_EQ(probe(row, 5, 5), juce::Colour(c.colour)) << c.selected << c.hovered;
    }
}

TEST(TableListBox, DoubleClickAndReturnCallTheRowHook)
{
    RecordingModel model;
    Table t(model);
    t.row(2).mouseDoubleClick(rowEvent(t.row(2), 250, false, 2)); // right of the last column
    t.row(2).mouseDoubleClick(rowEvent(t.row(2), 150, false, 2));
    EXPECT_EQ(model.calls.joinIntoString(", "), "row 2, row 2, double 2/2");

    model.calls.clear();
    EXPECT_FALSE(t.table.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &t.table)) << "no row selected";
    t.table.selectRow(4);
    EXPECT_FALSE(t.table.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), &t.table));
    EXPECT_TRUE(t.table.keyPressed(juce::KeyPress(juce::KeyPress::returnKey), &t.table));
    EXPECT_EQ(model.calls.joinIntoString(", "), "row 4");
}

TEST(TableListBox, PressOnTheSelectedRowWaitsForReleaseAndDragsOnlyWithADescription)
{
    RecordingModel model;
    Table t(model);
    // A press on another row selects it at once and clicks its cell.
    t.row(1).mouseDown(rowEvent(t.row(1), 50, false));
    EXPECT_EQ(t.table.getSelectedRow(), 1);
    EXPECT_EQ(model.calls.joinIntoString(", "), "click 1/1");

    // On the selected row: nothing until release; an empty description starts no drag.
    model.calls.clear();
    auto& row = t.row(1);
    row.mouseDown(rowEvent(row, 150, false));
    EXPECT_TRUE(row.selectRowOnMouseUp);
    EXPECT_TRUE(model.calls.isEmpty());
    row.mouseDrag(rowEvent(row, 150, true));
    EXPECT_FALSE(row.isDragging);
    model.description = "rows";
    row.mouseDrag(rowEvent(row, 150, true));
    EXPECT_TRUE(row.isDragging);
    row.mouseDrag(rowEvent(row, 150, true)); // one drag per press
    EXPECT_EQ(model.calls.joinIntoString(", "), "drag 1, drag 1");
    row.mouseUp(rowEvent(row, 150, true));
    EXPECT_EQ(model.calls.size(), 2) << "a drag is no click";

    // Press and release without moving: the click comes on release.
    model.calls.clear();
    row.mouseDown(rowEvent(row, 150, false));
    row.mouseUp(rowEvent(row, 150, false));
    EXPECT_EQ(model.calls.joinIntoString(", "), "click 1/2");
    EXPECT_EQ(t.table.getSelectedRow(), 1);
}

TEST(CCWindow, SourceTextsAndColumns)
{
    struct Case
    {
        int row;
        const char* text;
    };
    for (const auto& c :
         { Case { 0, "Note On Velocity" }, Case { 1, "Note Off Velocity" }, Case { 2, "Aftertouch" },
           Case { 3, "Bender" }, Case { 4, "0 - Bank Select" }, Case { 7, "3" },
           Case { 10, "6 - Data Entry(unavailable)" }, Case { 11, "7 - Volume" }, Case { 13, "9" },
           Case { 103, "98/99 - NRPN(unavailable)" }, Case { 106, "102" }, Case { 131, "127 - Polyphonic" } })
        EXPECT_EQ(NXAutomationContentV1::controllerTexts_[static_cast<size_t>(c.row)], c.text) << c.row;

    FakeParameterList list;
    list.define(param, 0.0f, 1.0f, 0.0f);
    CCWindowRig w(list, param);
    auto& table = *w.content.table_;
    EXPECT_EQ(table.getName(), "CPC list");
    EXPECT_EQ(w.content.getNumRows(), 132);
    EXPECT_EQ(table.getModel(), &w.content);
    EXPECT_EQ(w.content.getWidth(), 460);
    EXPECT_EQ(w.content.getHeight(), 600);
    auto& header = table.getHeader();
    ASSERT_EQ(header.getNumColumns(true), 2);
    EXPECT_EQ(header.getColumnName(1), "MIDI CC");
    EXPECT_EQ(header.getColumnName(2), "Controller");
    EXPECT_EQ(header.getColumnWidth(1), 219);
    EXPECT_EQ(header.getColumnWidth(2), 219);
    EXPECT_EQ(table.getBounds(), juce::Rectangle<int>(11, 60, 438, 480));
    EXPECT_EQ(w.content.assignButton_->getBounds(), juce::Rectangle<int>(338, 556, 26, 26));
    EXPECT_EQ(w.content.clearButton_->getBounds(), juce::Rectangle<int>(404, 554, 26, 26));
    EXPECT_EQ(table.getSelectedRow(), -1) << "a parameter on no source: nothing selected";
    EXPECT_EQ(table.getViewport()->getViewPositionY(), 0);
}

TEST(CCWindow, ButtonsEditTheMapAndLearnSlotAndCloseTheWindow)
{
    FakeParameterList list;
    list.define(param, 0.0f, 1.0f, 0.0f);
    list.define(other, 0.0f, 1.0f, 0.0f);
    const auto reset = [&]
    {
        list.controllerMap.fill(-1);
        list.controllerMap[15] = param;
        list.controllerMap[40] = param;
        list.controllerMap[60] = other;
        list.learnSlot = -1;
    };

    // Opens on the highest row; Clear empties the lowest slot only.
    reset();
    {
        CCWindowRig w(list, param);
        auto& table = *w.content.table_;
        EXPECT_EQ(table.getSelectedRow(), 40);
        const int top = table.getViewport()->getViewPositionY(), shown = table.getViewport()->getViewHeight();
        EXPECT_TRUE(top <= 39 * 26 && 41 * 26 <= top + shown) << "rows 39 and 40 show: " << top << " + " << shown;
        w.press(*w.content.clearButton_);
        EXPECT_EQ(w.content.closes, 1) << "the window closes";
    }
    EXPECT_EQ(list.controllerMap[15], -1);
    EXPECT_EQ(list.controllerMap[40], param);
    EXPECT_EQ(list.learnSlot.load(), -1);

    struct Case
    {
        const char* button;
        int select;                           // row selected before the press, -1 for none
        std::vector<std::pair<int, int>> map; // slots checked afterwards
        int learn;
    };
    const Case cases[] = {
        { "assign", 60, { { 15, -1 }, { 40, param }, { 60, param } }, -1 }, // the other parameter loses row 60
        { "assign", -1, { { 15, -1 }, { 40, param }, { 60, other } }, -1 }, // no selection: clear
        { "learn", 40, { { 15, -1 }, { 40, param }, { 60, other } }, param },
        { "assign", 10, { { 15, -1 }, { 10, param } }, -1 }, // an unavailable source can be assigned
    };
    for (const auto& c : cases)
    {
        reset();
        CCWindowRig w(list, param);
        w.content.table_->deselectAllRows();
        if (c.select >= 0)
            w.content.table_->selectRow(c.select);
        auto& b = juce::String(c.button) == "assign" ? *w.content.assignButton_ : *w.content.learnButton_;
        w.press(b);
        EXPECT_EQ(w.content.closes, 1) << c.button;
        for (const auto& [slot, id] : c.map)
            EXPECT_EQ(list.controllerMap[static_cast<size_t>(slot)], id)
                << c.button << " " << c.select << " slot " << slot;
        EXPECT_EQ(list.learnSlot.load(), c.learn) << c.button;
    }

    // Outside a window the buttons do nothing at all.
    reset();
    BoundControl control(list, param);
    CountingContent loose(&control, nullptr);
    loose.buttonClicked(loose.clearButton_.get());
    EXPECT_EQ(list.controllerMap[15], param);
    EXPECT_EQ(loose.closes, 0);
}

TEST(MidiLearn, ArmingWhileTheAudioThreadLearnsTakesEachArmedParameterWhole)
{
    // The window arms learning on the message thread while controller messages keep arriving on
    // the audio thread, which takes the armed parameter with one exchange.
    zorvtest::GuitarRig rig;
    auto& list = rig.params;
    list.controllerMap.fill(-1);
    std::atomic<bool> done { false };
    std::thread audio(
        [&]
        {
            for (int i = 0; i < 3000; ++i)
                rig.sendKey(0xB0, 20 + i % 8, 64);
            done = true;
        });
    for (int armed = 0; !done; ++armed)
        list.learnSlot.store(40 + armed % 2);
    audio.join();
    for (int controller = 20; controller < 28; ++controller)
    {
        const int id = list.controllerMap[static_cast<size_t>(4 + controller)];
        EXPECT_TRUE(id == -1 || id == 40 || id == 41) << controller << ": " << id;
    }
    const int waiting = list.learnSlot.load();
    EXPECT_TRUE(waiting == -1 || waiting == 40 || waiting == 41);
    // Whatever the interleaving, once learning stops being re-armed, the next message is learnt.
    list.learnSlot.store(41);
    rig.sendKey(0xB0, 30, 64);
    EXPECT_EQ(list.controllerMap[34], 41);
    EXPECT_EQ(list.learnSlot.load(), -1);
}
