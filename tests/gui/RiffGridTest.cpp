// The riff note grid on the real processor's riffer, headless: its geometry and the viewer, tools
// chosen by modifiers, presses (double click, split, glue), the edit operations and their undo, value
// and move drags, the audition it queues, MIDI file drops, the copy it edits and publishes, and the
// bend and circle pop-ups. One render hears a note drawn on the grid.
#include "GuiTestSupport.h"
#include "SoundMeasures.h"
#include "SustainLibrary.h"
#include "TestEnvironment.h"
#include "gui/pages/riff/NXRiffMapV2.h"
#include "gui/pages/riff/NXRiffViewerV2.h"
#include "gui/toolkit/FXClickButton.h"
#include "gui/toolkit/NXBendMap.h"
#include "music/NXRiffer.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include "shell/Zorv3AudioProcessor.h"
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace zorvtest;

namespace
{
namespace pid = QOMParamId;
using Grid = NXRiffMapV2;

/** The product controller with what the grid queued kept for the test instead of run. */
struct QueueRecorder : KRLocalPluginController
{
    using KRLocalPluginController::KRLocalPluginController;
    /** Stands for a running audio thread: file commands wait in the queue for it. */
    bool audioRuns() const override { return true; }
    // Draining empties the queue, so each call returns just what was queued since the last one.
    // Tests also call this to throw away what came before the step they check.
    std::vector<NXCtrlMsg> commands()
    {
        std::vector<NXCtrlMsg> out;
        commandQueue.drain([&](NXCtrlMsg& m) { out.push_back(m); });
        return out;
    }
    std::vector<NXMidiEvent> midi()
    {
        std::vector<NXMidiEvent> out;
        midiQueue.drain([&](NXMidiEvent& e) { out.push_back(e); });
        return out;
    }
};

// Builds an event to hand straight to a component's mouse methods, with the position in that
// component's own coordinates. The press position is set to the current one, so the distance from
// the drag's start reads as zero, and a component must remember its own press. The button flag is
// added to the modifiers even for plain moves.
juce::MouseEvent mouseAt(juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods = {}, int clicks = 1,
                         bool right = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto p = at.toFloat();
    const auto button = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
    return juce::MouseEvent(source, p, mods.withFlags(button), juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                            0.0f, 0.0f, &target, &target, now, p, now, clicks, false);
}

// The kind follows from the row: 0 to 5 are strings, fxRow is the FX line, and what remains is the
// chord track. begin and end are both inclusive, so begin 4 and end 4 make a note of one step.
NXRiffNote makeNote(int row, int begin, int end, int fret = 0, int velocity = 100)
{
    NXRiffNote n;
    n.kind = row < 6 ? NXRiffNote::StringNote : row == NXRiff::fxRow ? NXRiffNote::FxNote : NXRiffNote::ChordEntry;
    n.row = row;
    n.begin = begin;
    n.end = end;
    n.fret = fret;
    n.velocity = velocity;
    return n;
}

/** A row's notes as (begin, end, fret) triples. */
std::vector<std::array<int, 3>> rowOf(const NXRiff& riff, int row)
{
    std::vector<std::array<int, 3>> out;
    for (const auto& n : riff.rows[static_cast<size_t>(row)])
        out.push_back({ n.begin, n.end, n.fret });
    return out;
}

/** Every row's notes as (begin, end, fret) triples. */
std::vector<std::vector<std::array<int, 3>>> allRows(const NXRiff& riff)
{
    std::vector<std::vector<std::array<int, 3>>> out;
    for (int r = 0; r < NXRiff::rowCount; ++r)
        out.push_back(rowOf(riff, r));
    return out;
}

// The riffer and parameter list belong to a real processor, while the viewer gets the recording
// controller. What the grid queues is therefore never played but waits for the test to read it.
class RiffGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings left by an earlier run would be read by the processor, so they go before it is
        // made.
        removeSettings();
        processor = std::make_unique<Zorv3AudioProcessor>();
        controller = std::make_unique<QueueRecorder>(processor.get());
        // Without a mapping, translated texts come out as written in the source, so comparisons of
        // texts do not depend on the machine's language.
        juce::LocalisedStrings::setCurrentMappings(nullptr);
        // Turns the audition on. The audition test sets -1 to turn it off.
        processor->setParameterFromGUI(pid::riffFeedback, 1.0f);
    }
    void TearDown() override
    {
        // Unwound from the outside in: the viewer was built on the riffer, the list and the
        // controller, and the controller on the processor.
        viewer.reset();
        controller.reset();
        processor.reset();
        removeSettings();
    }
    QOMParameterList& list() { return processor->getParameterList(); }
    NXRiffer& riffer() { return processor->getControlModule().riffer; }
    /** A saved riff in 4/4 at 1/16 (16 steps a measure) with these notes. */
    void setRiff(const std::vector<NXRiffNote>& notes, int measures = 1, int signature = 2)
    {
        NXRiff r;
        r.name = "Test";
        r.timeSignature = signature;
        r.quantize = 2;
        r.measures = measures;
        // Notes are appended as given, with no sorting, and an open grid is not told. It takes
        // over the new riff when it next paints.
        for (const auto& n : notes)
            r.rows[static_cast<size_t>(n.row)].push_back(n);
        list().commitRiff(std::move(r));
    }
    Grid& build()
    {
        // May be called again in one test; the old viewer is destroyed once the new one exists.
        // The queues are emptied after that, so nothing that closing or building a grid queued
        // reaches the checks.
        viewer = std::make_unique<NXRiffViewerV2>(&riffer(), &list(), controller.get());
        // Counts alerts instead of sounding them. build() does not reset the count, so a test that
        // builds more than once clears it itself.
        grid().alertSound = [this] { ++alerts; };
        controller->commands();
        controller->midi();
        return grid();
    }
    Grid& grid() { return *viewer->riffMap; }
    /** The middle of a cell. */
    juce::Point<int> cell(int row, int column) { return { 34 * column + 17, grid().noteBoxTop(row) + 5 }; }
    void hoverAt(juce::Point<int> p, juce::ModifierKeys mods = {}) { grid().mouseMove(mouseAt(grid(), p, mods)); }
    // The move comes first because the grid settles its current tool from the modifiers and the
    // note under the pointer while hovering. A press without it would use the tool of the previous
    // position.
    void click(juce::Point<int> p, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        hoverAt(p, mods);
        grid().mouseDown(mouseAt(grid(), p, mods, clicks));
        grid().mouseUp(mouseAt(grid(), p, mods, clicks));
    }
    // The path holds the points after the press, and the release happens at the last of them. An
    // empty path releases where the press was.
    void drag(juce::Point<int> from, std::vector<juce::Point<int>> path, juce::ModifierKeys mods = {})
    {
        hoverAt(from, mods);
        grid().mouseDown(mouseAt(grid(), from, mods));
        for (auto p : path)
            grid().mouseDrag(mouseAt(grid(), p, mods));
        grid().mouseUp(mouseAt(grid(), path.empty() ? from : path.back(), mods));
    }
    // The published riff in the parameter list, as against grid().riff(), which is the copy the
    // grid edits and paints.
    const NXRiff& live() { return list().riff; }

    std::unique_ptr<Zorv3AudioProcessor> processor;
    std::unique_ptr<QueueRecorder> controller;
    std::unique_ptr<NXRiffViewerV2> viewer;
    int alerts = 0;
};
} // namespace

TEST_F(RiffGrid, GeometryOfColumnsRowsGridAndViewer)
{
    setRiff({});
    auto& g = build();
    ASSERT_EQ(riffer().totalSteps, 16);
    // Columns are 34 pixels wide, so step 5 covers x 170 to 203. Both end pixels are checked.
    for (const int s : { 0, 5, 15 })
    {
        EXPECT_EQ(g.hitTest(34 * s, 60).column, s);
        EXPECT_EQ(g.hitTest(34 * s + 33, 60).column, s);
    }
    // 32 columns fill the 1088 pixels of the viewport exactly, and fewer never make the grid
    // narrower. Beyond that it is 34 pixels a column plus one: 34 * 33 + 1 = 1123.
    EXPECT_EQ(Grid::gridWidthFor(32), 1088);
    EXPECT_EQ(Grid::gridWidthFor(33), 1123);
    EXPECT_EQ(Grid::gridWidthFor(16), 1088);
    // Rows: string 5 on top from y 45, string 0 ends at 116; FX line, then the chord track at 129.
    struct Row
    {
        int y, row;
    };
    // Rows are 12 pixels high. hitTest clamps, so y 30, above the first row, still gives string 5,
    // while hoverCellAt below refuses points outside the rows.
    for (const auto& [y, row] : { Row { 45, 5 }, Row { 56, 5 }, Row { 57, 4 }, Row { 116, 0 }, Row { 117, 6 },
                                  Row { 128, 6 }, Row { 129, 7 }, Row { 30, 5 } })
        EXPECT_EQ(g.hitTest(40, y).row, row) << y;
    // x 544 lies within the 1088 pixel grid, but the riff has only 16 steps, so the column after
    // step 15 is no cell.
    EXPECT_FALSE(g.hoverCellAt(34 * 16, 60).valid()) << "beyond the last step";
    EXPECT_FALSE(g.hoverCellAt(10, 42).valid());
    // The chord track covers y 129 to 140, which makes 141 the first pixel below it.
    EXPECT_FALSE(g.hoverCellAt(10, 141).valid());

    EXPECT_EQ(viewer->getWidth(), 1168);
    EXPECT_EQ(viewer->getHeight(), 176);
    EXPECT_EQ(viewer->viewport->getBounds(), juce::Rectangle<int>(47, 0, 1088, 176));
    EXPECT_EQ(g.getWidth(), 1088);
    // Labels count from the top and rows from the bottom: label 0 is the highest string, E3, which
    // is row 5.
    EXPECT_EQ(viewer->labelText(0), "E3");
    EXPECT_EQ(viewer->labelText(5), "E1");
    // String markers (3 x 3, their middles the most opaque): at y 49 + 12 i with six strings,
    // 49 + 18 i with four.
    const auto markerTops = [&]
    {
        // Only the strip left of the viewport is drawn. x 36 runs through the middle of the
        // markers, and the half opaque pixel is their second row, hence y - 1 for the top.
        const auto image = viewer->createComponentSnapshot({ 0, 0, 47, 176 });
        std::vector<int> ys;
        for (int y = 1; y < 175; ++y)
            if (image.getPixelAt(36, y).getAlpha() == 0x80)
                ys.push_back(y - 1);
        return ys;
    };
    EXPECT_EQ(markerTops(), (std::vector<int> { 49, 61, 73, 85, 97, 109 }));
    // Changed on the live riffer without building a new viewer, so the next paint must pick it up.
    // The six rows' 72 pixels are shared by four strings, 18 pixels each.
    riffer().stringCount = 4;
    EXPECT_EQ(markerTops(), (std::vector<int> { 49, 67, 85, 103 }));
    riffer().stringCount = 6;

    // A longer riff widens the grid; a riffer without a strummer makes a lower viewer.
    setRiff({}, 11, 0); // 2/4: 8 steps a measure
    viewer->fitGridToRiff();
    // 11 measures of 8 steps are 88 columns, more than the viewport holds, so the width is 2993.
    EXPECT_EQ(g.getWidth(), 34 * 88 + 1);
    // The viewer decides its height while it is constructed, so the strummer is taken away just
    // for that and put back at once.
    auto* strummer = riffer().strummer;
    riffer().strummer = nullptr;
    NXRiffViewerV2 plain(&riffer(), &list(), controller.get());
    riffer().strummer = strummer;
    EXPECT_EQ(plain.getHeight(), 165);
}

TEST_F(RiffGrid, ADoubleClickWithSelectOnAnEmptyCellDrawsOneStepNoteThatOneUndoRemoves)
{
    setRiff({ makeNote(2, 8, 9, 7) });
    auto& g = build();
    // An unusual velocity, so that the drawn note can be seen to take it from the riffer and not
    // from a default.
    riffer().newNoteVelocity = 39;
    // The row value of string 3 is the fret of the note last pressed on it.
    click(cell(3, 8));
    click(cell(3, 1));
    EXPECT_EQ(live().rows[3].size(), 0u) << "a single click on an empty cell draws nothing";
    // Pressing the note of fret 7 makes 7 the value of string 2, which the note drawn below takes
    // over.
    click(cell(2, 8));
    // A real double click arrives as a press with a count of 1 and then one with a count of 2. The
    // first must draw nothing, or two notes would be added.
    click(cell(2, 2), {}, 1);
    hoverAt(cell(2, 2));
    g.mouseDown(mouseAt(g, cell(2, 2), {}, 2));
    g.mouseUp(mouseAt(g, cell(2, 2), {}, 2));
    ASSERT_EQ(rowOf(live(), 2), (std::vector<std::array<int, 3>> { { 2, 2, 7 }, { 8, 9, 7 } }));
    EXPECT_EQ(live().rows[2][0].velocity, 39);
    // The star marks a riff that differs from the saved one. It belongs to the snapshot, so undo
    // takes it away with the note.
    EXPECT_EQ(live().name, "Test*");
    g.editOperation(Grid::undoOp);
    EXPECT_EQ(rowOf(live(), 2), (std::vector<std::array<int, 3>> { { 8, 9, 7 } }));
    EXPECT_EQ(live().name, "Test");
    EXPECT_TRUE(g.selectedNotes().empty()) << "undo leaves no selection naming notes that are gone";

    // On a note, or with another tool, a double click adds nothing.
    const auto before = rowOf(live(), 2);
    // -1 marks the case of the Select tool pressed on the existing note at step 8. The other two
    // tools press the empty step 4.
    for (const int tool : { -1, static_cast<int>(Grid::moveTool), static_cast<int>(Grid::eraseTool) })
    {
        g.chooseTool(tool < 0 ? Grid::selectTool : tool);
        const auto at = tool < 0 ? cell(2, 8) : cell(2, 4);
        hoverAt(at);
        g.mouseDown(mouseAt(g, at, {}, 2));
        g.mouseUp(mouseAt(g, at, {}, 2));
        EXPECT_EQ(rowOf(live(), 2), before) << tool;
    }
}

TEST_F(RiffGrid, TheToolFollowsModifiersAndTheNoteUnderThePointer)
{
    setRiff({ makeNote(2, 4, 6) });
    auto& g = build();
    const auto none = juce::ModifierKeys(), shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier),
               alt = juce::ModifierKeys(juce::ModifierKeys::altModifier),
               altCtrl = juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);
    struct Case
    {
        int chosen;
        juce::ModifierKeys mods;
        juce::Point<int> at;
        int tool;
    };
    // The note covers steps 4 to 6, x 136 to 237. The left point is 3 pixels inside its start and
    // the right one 9 pixels from its end, both close enough to grab the length; step 5 is far
    // from either edge.
    const auto middle = cell(2, 5), empty = cell(2, 10), leftEdge = juce::Point<int>(34 * 4 + 3, middle.y),
               rightEdge = juce::Point<int>(34 * 6 + 25, middle.y);
    // The order of rules shows in the pairs: Alt copies over a note but draws on an empty cell,
    // and Shift, which turns Select into Move, leaves Glue as it is.
    for (const auto& c : { Case { Grid::selectTool, shift, empty, Grid::moveTool },
                           Case { Grid::selectTool, alt, middle, Grid::copyMoveTool },
                           Case { Grid::selectTool, alt, empty, Grid::drawTool },
                           Case { Grid::selectTool, altCtrl, middle, Grid::splitTool },
                           Case { Grid::selectTool, none, leftEdge, Grid::lengthDragTool },
                           Case { Grid::selectTool, none, rightEdge, Grid::lengthDragTool },
                           Case { Grid::selectTool, none, middle, Grid::selectTool },
                           Case { Grid::drawTool, none, middle, Grid::lengthDragTool },
                           Case { Grid::drawTool, none, empty, Grid::drawTool },
                           Case { Grid::glueTool, shift, middle, Grid::glueTool } })
    {
        g.chooseTool(c.chosen);
        hoverAt(c.at, c.mods);
        EXPECT_EQ(g.getCurrentTool(), c.tool) << c.chosen << " at " << c.at.x;
    }
    // Keys 1 to 6 choose tools 0, 1, 6, 7, 3, 2; the tooltip texts name Ctrl off macOS.
    const int keyTools[6] = { 0, 1, 6, 7, 3, 2 };
    for (int k = 0; k < 6; ++k)
    {
        g.keyPressed(juce::KeyPress('1' + k));
        EXPECT_EQ(g.getChosenTool(), keyTools[k]);
    }
#if !defined(__APPLE__)
    EXPECT_EQ(Grid::editToolItems_[6], "Split (3)(Ctrl + Alt)");
#endif
}

TEST_F(RiffGrid, SplitOnAFirstStepAndGlueWithoutALaterNoteChangeNothingOtherwiseTheyCutAndJoin)
{
    setRiff({ makeNote(1, 2, 7, 3), makeNote(3, 0, 1), makeNote(3, 5, 6) });
    auto& g = build();
    // All rows are kept, not just the one clicked, so that a change on another row would show too.
    const auto original = allRows(live());
    const auto ctrlAlt = juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);
    click(cell(1, 2), ctrlAlt);
    EXPECT_EQ(allRows(live()), original) << "split on the note's first step";
    g.chooseTool(Grid::glueTool);
    click(cell(3, 5));
    EXPECT_EQ(allRows(live()), original) << "glue with no later note on the row";

    g.chooseTool(Grid::selectTool);
    click(cell(1, 5), ctrlAlt);
    // The step clicked begins the second part: 2 to 7 cut at 5 gives 2 to 4 and 5 to 7, both with
    // fret 3. Cut at step 2 the first part would have no steps, which is why that click did
    // nothing.
    EXPECT_EQ(rowOf(live(), 1), (std::vector<std::array<int, 3>> { { 2, 4, 3 }, { 5, 7, 3 } }));
    g.chooseTool(Grid::glueTool);
    click(cell(3, 0));
    // Glue joins the note to the next one on its row and fills the gap: 0 to 1 and 5 to 6 become 0
    // to 6.
    EXPECT_EQ(rowOf(live(), 3), (std::vector<std::array<int, 3>> { { 0, 6, 0 } }));
}

TEST_F(RiffGrid, CutCopyPasteAndDuplicate)
{
    struct Case
    {
        const char* name;
        std::vector<int> ops; // edit operations; a paste goes to the hover column `at`
        int at;
        std::vector<std::array<int, 3>> row2;
    };
    // Each case starts with the note at steps 1 to 2 selected. A duplicate lands right behind its
    // source and becomes the selection, so the second one starts from 3 to 4 and gives 5 to 6. A
    // paste at 12 into the note from 10 to 15 shortens it to 10 to 11 and drops its steps 14 and
    // 15.
    const std::vector<Case> cases {
        { "copy, paste at 8", { Grid::copyOp, Grid::pasteOp }, 8, { { 1, 2, 5 }, { 8, 9, 5 }, { 10, 15, 9 } } },
        { "cut, paste at 4", { Grid::cutOp, Grid::pasteOp }, 4, { { 4, 5, 5 }, { 10, 15, 9 } } },
        { "duplicate twice",
          { Grid::duplicateOp, Grid::duplicateOp },
          -1,
          { { 1, 2, 5 }, { 3, 4, 5 }, { 5, 6, 5 }, { 10, 15, 9 } } },
        { "paste onto itself", { Grid::copyOp, Grid::pasteOp }, 1, { { 1, 2, 5 }, { 10, 15, 9 } } },
        { "paste into a longer note",
          { Grid::copyOp, Grid::pasteOp },
          12,
          { { 1, 2, 5 }, { 10, 11, 9 }, { 12, 13, 5 } } },
    };
    for (const auto& c : cases)
    {
        setRiff({ makeNote(2, 1, 2, 5), makeNote(2, 10, 15, 9) });
        auto& g = build();
        alerts = 0;
        click(cell(2, 1));
        for (const int op : c.ops)
        {
            // A paste goes to the column under the pointer, so the pointer is placed before each
            // operation. Duplicate needs no pointer, which -1 stands for.
            if (c.at >= 0)
                hoverAt(cell(2, c.at));
            g.editOperation(op);
        }
        EXPECT_EQ(rowOf(live(), 2), c.row2) << c.name;
    }
    // A paste whose notes would start past the last step plays the alert sound and places nothing.
    setRiff({ makeNote(2, 1, 2, 5), makeNote(4, 3, 3, 1) });
    auto& g = build();
    alerts = 0;
    click(cell(2, 1));
    // The command key adds to the selection, so both notes are copied with the two steps between
    // them kept.
    click(cell(4, 3), juce::ModifierKeys(juce::ModifierKeys::commandModifier));
    g.editOperation(Grid::copyOp);
    hoverAt(cell(2, 14)); // the second note would land on 16
    const auto before = allRows(live());
    g.editOperation(Grid::pasteOp);
    EXPECT_EQ(alerts, 1);
    // The first note would have fitted at 14, but a paste is placed whole or not at all.
    EXPECT_EQ(allRows(live()), before);
}

TEST_F(RiffGrid, AZeroShiftPasteIsAnEditWithItsOwnUndoStep)
{
    setRiff({ makeNote(2, 1, 2, 5) });
    auto& g = build();
    click(cell(2, 1));
    g.editOperation(Grid::cutOp);
    // Counted after the cut, so that the one snapshot expected below is the paste's own. The note
    // returns to its old step, yet against the riff left by the cut that is a change.
    const auto snapshots = riffer().snapshotCount();
    hoverAt(cell(2, 1));
    g.editOperation(Grid::pasteOp);
    EXPECT_EQ(rowOf(live(), 2), (std::vector<std::array<int, 3>> { { 1, 2, 5 } }));
    EXPECT_EQ(riffer().snapshotCount(), snapshots + 1);
    EXPECT_EQ(live().name, "Test*");
}

TEST_F(RiffGrid, ValueDragsMoveFretsTwentyPixelsOrFourWithCtrlPerFret)
{
    struct Case
    {
        juce::ModifierKeys mods;
        int dy;
        int fret;
    };
    // Up raises the fret and down lowers it, 20 pixels each: 40 up from fret 5 gives 7, and 19 up
    // is not yet a fret. With Ctrl the two moves of 6 pixels give a fret each. The longest drag
    // stops at fret 22.
    for (const auto& c :
         { Case { {}, -40, 7 }, Case { {}, -19, 5 }, Case { {}, 40, 3 },
           Case { juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), -12, 7 }, Case { {}, -2000, 22 } })
    {
        setRiff({ makeNote(2, 4, 4, 5), makeNote(3, 6, 6, 2) });
        auto& g = build();
        const auto from = cell(2, 4);
        // The drag comes in two moves, half way and then the whole way, so the grid has to carry
        // the value from one move to the next.
        drag(from, { from + juce::Point<int>(0, c.dy / 2), from + juce::Point<int>(0, c.dy) }, c.mods);
        EXPECT_EQ(live().rows[2][0].fret, c.fret) << c.dy;
        EXPECT_EQ(live().rows[2][0].begin, 4) << "a value drag does not move the note";
        EXPECT_EQ(live().rows[3][0].fret, 2) << "an unselected note keeps its fret";
        juce::ignoreUnused(g);
    }
}

TEST_F(RiffGrid, MovesKeepPitchAcrossStringsAndRefusedDragsLeaveTheRiffAsItWas)
{
    setRiff({ makeNote(0, 4, 5, 7), makeNote(0, 8, 9, 1), makeNote(2, 2, 2, 3) });
    auto& g = build();
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    const auto original = allRows(live());
    // Onto another note of its row, and a selection whose first note would start before step 0.
    drag(cell(0, 4), { cell(0, 8) }, shift);
    EXPECT_EQ(allRows(live()), original);
    // The refused drag left the note at step 4 selected, and this adds the one at 8. Dragging from
    // 8 to 2 shifts both by -6, which would put the first at step -2, so neither moves.
    click(cell(0, 8), juce::ModifierKeys(juce::ModifierKeys::commandModifier));
    ASSERT_EQ(g.selectedNotes().size(), 2u);
    drag(cell(0, 8), { cell(0, 2) }, shift);
    EXPECT_EQ(allRows(live()), original);
    // Stretching into the neighbour is refused too.
    drag(juce::Point<int>(34 * 5 + 28, cell(0, 5).y), { cell(0, 9) });
    EXPECT_EQ(allRows(live()), original);
    // A move up one string keeps the pitch (E1 + 7 = A1 + 2), and back where it started is no edit.
    click(cell(3, 12));
    // The click on an empty cell has cleared the selection, so the next drag takes one note only.
    // The count is read here to see exactly what the two moves add.
    const auto snapshots = riffer().snapshotCount();
    drag(cell(0, 4), { cell(1, 4) }, shift);
    EXPECT_EQ(rowOf(live(), 1), (std::vector<std::array<int, 3>> { { 4, 5, 2 } }));
    EXPECT_EQ(riffer().snapshotCount(), snapshots + 1);
    // The note really travels to step 6 before it comes back, so the grid must compare the end
    // with the start and not just note that something moved.
    drag(cell(1, 4), { cell(1, 6), cell(1, 4) }, shift);
    EXPECT_EQ(riffer().snapshotCount(), snapshots + 1) << "a move let go where it started takes no snapshot";
    // Copy Move leaves the note and selects the copy.
    click(cell(2, 2));
    drag(cell(2, 2), { cell(2, 12) }, juce::ModifierKeys(juce::ModifierKeys::altModifier));
    EXPECT_EQ(rowOf(live(), 2), (std::vector<std::array<int, 3>> { { 2, 2, 3 }, { 12, 12, 3 } }));
    // The copy replaces the original in the selection, so a following edit acts on the note at
    // step 12.
    ASSERT_EQ(g.selectedNotes().size(), 1u);
    EXPECT_EQ(g.firstSelectedNote()->begin, 12);
}

TEST_F(RiffGrid, AuditionQueuesKeySwitchAndNoteForStringsTheFxKeyAndTheChordCommand)
{
    setRiff({ makeNote(2, 0, 0, 5, 90), makeNote(NXRiff::fxRow, 4, 4, 0, 70), makeNote(NXRiff::chordRow, 8, 9) });
    auto& g = build();
    auto& r = riffer();
    click(cell(2, 0));
    auto midi = controller->midi();
    auto cmds = controller->commands();
    // The keyswitch of the articulation goes out as a MIDI note on and off before the note itself,
    // at a velocity of 80 that does not depend on the note's 90.
    const int ks = r.getArticulationKeyswitch(0, true, false);
    ASSERT_EQ(midi.size(), 2u);
    EXPECT_EQ(std::make_tuple(midi[0].status, midi[0].data1, midi[0].data2),
              std::make_tuple(uint8_t { 0x90 }, uint8_t(ks), uint8_t { 80 }));
    EXPECT_EQ(std::make_tuple(midi[1].status, midi[1].data1, midi[1].data2),
              std::make_tuple(uint8_t { 0x80 }, uint8_t(ks), uint8_t { 80 }));
    ASSERT_EQ(cmds.size(), 2u) << "the note, then the release's fast release";
    EXPECT_EQ(cmds[0].type, NXCtrlMsg::NoteOn);
    // The note is sent as a string and fret, not as a pitch, because one pitch can be played on
    // several strings.
    EXPECT_EQ(std::make_tuple(cmds[0].ext.string, cmds[0].ext.fret, cmds[0].ext.velocity), std::make_tuple(2, 5, 90));
    EXPECT_EQ(cmds[1].type, NXCtrlMsg::FastReleaseAll);

    // A copy and not a reference, so that it stays valid whatever the clicks do to the riff.
    const NXRiffNote fx = live().rows[NXRiff::fxRow][0];
    click(cell(NXRiff::fxRow, 4));
    midi = controller->midi();
    const auto k = static_cast<uint8_t>(r.getFxNote(fx.articulation));
    // The FX key is played by MIDI alone. The note off sent first ends the key if it is still
    // down, so that the note on starts it afresh.
    ASSERT_EQ(midi.size(), 3u) << "off, on, and the release's off";
    EXPECT_EQ(std::make_tuple(midi[0].status, midi[0].data1, midi[0].data2),
              std::make_tuple(uint8_t { 0x80 }, k, uint8_t { 70 }));
    EXPECT_EQ(std::make_tuple(midi[1].status, midi[1].data1), std::make_tuple(uint8_t { 0x90 }, k));
    EXPECT_EQ(std::make_tuple(midi[2].status, midi[2].data1), std::make_tuple(uint8_t { 0x80 }, k));
    EXPECT_TRUE(controller->commands().empty());

    click(cell(NXRiff::chordRow, 8));
    cmds = controller->commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].type, KRLocalPluginController::chordPreviewCommand);
    // The chord preview names the entry by its step, 8 here.
    EXPECT_EQ(cmds[0].ext.auxValue1, 8);

    // A grid closed in the middle of a press still ends the sound it started.
    hoverAt(cell(2, 0));
    g.mouseDown(mouseAt(g, cell(2, 0)));
    viewer.reset();
    // The controller outlives the viewer, so what the grid queued while being destroyed can still
    // be read.
    cmds = controller->commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].type, NXCtrlMsg::NoteOn);
    EXPECT_EQ(cmds[1].type, NXCtrlMsg::FastReleaseAll);

    // With the switch off nothing sounds and the release queues nothing.
    build();
    processor->setParameterFromGUI(pid::riffFeedback, -1.0f);
    // Emptied after the switch is set, so that anything found below can only come from the click.
    controller->midi();
    click(cell(2, 0));
    EXPECT_TRUE(controller->midi().empty());
    EXPECT_TRUE(controller->commands().empty());
}

TEST_F(RiffGrid, MidiDropsAreRefusedWhilePlayingAndGoToTheChordTrackBelowTheStrings)
{
    setRiff({});
    auto& g = build();
    // The upper-case ending checks that the file type is recognised whatever its case.
    const juce::StringArray files { "/tmp/riff.MID" };
    EXPECT_TRUE(g.isInterestedInFileDrag(files));
    EXPECT_FALSE(g.isInterestedInFileDrag({ "/tmp/riff.wav" }));
    g.fileDragMove(files, 40, 120);
    // y 120 is on the FX line, yet the target is the chord track: there are only two places to
    // drop. x 40 lies in column 1, but the target's column is 0.
    EXPECT_EQ(g.getDropTarget(), (Grid::Cell { 0, NXRiff::chordRow }));
    g.fileDragMove(files, 40, 60);
    // Row 0 means the strings as a whole here. hitTest would give string 4 at this height.
    EXPECT_EQ(g.getDropTarget(), (Grid::Cell { 0, 0 }));
    g.fileDragMove(files, 40, 30);
    // Above the rows there is no target, although hitTest would clamp the same point to string 5.
    EXPECT_EQ(g.getDropTarget().row, -1);

    // A file with two strum keys and one single note.
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, STRUM_NOTES[0], 0.8f), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, STRUM_NOTES[0]), 480);
    juce::MidiFile file;
    // At 480 ticks a quarter, the note off at tick 480 makes the key last one quarter note.
    file.setTicksPerQuarterNote(480);
    file.addTrack(track);
    const auto path = juce::File::createTempFile(".mid");
    {
        // The stream is closed by the end of this block, so the file is complete on disk before
        // the grid reads it.
        juce::FileOutputStream out(path);
        file.writeTo(out);
    }
    riffer().on = true;
    EXPECT_FALSE(g.isInterestedInFileDrag({ path.getFullPathName() }));
    g.fileDragMove({ path.getFullPathName() }, 40, 130);
    // Called although the grid has just shown no interest: the drop itself must refuse as well,
    // since playing may begin while a file is being dragged. The move comes before it because it
    // sets the drop target.
    g.filesDropped({ path.getFullPathName() }, 40, 130);
    EXPECT_TRUE(live().rows[NXRiff::chordRow].empty()) << "refused while playing";
    riffer().on = false;
    g.fileDragMove({ path.getFullPathName() }, 40, 130);
    g.filesDropped({ path.getFullPathName() }, 40, 130);
    EXPECT_EQ(live().rows[NXRiff::chordRow].size(), 1u) << "imported into the chord track";
    EXPECT_EQ(g.riff().rows[NXRiff::chordRow].size(), 1u) << "the grid shows what it published";
    path.deleteFile();
}

TEST_F(RiffGrid, TheGridPaintsItsOwnCopyWhileAnotherThreadHoldsTheRiffersLock)
{
    // Nine measures of 32 steps: more steps than a 256-entry table holds.
    std::vector<NXRiffNote> notes;
    // 96 notes of two steps each. Since s is a multiple of 3, they fall on strings 0 and 3 only,
    // with a gap of one step between neighbours.
    for (int s = 0; s < 288; s += 3)
    {
        auto n = makeNote(s % 6, s, s + 1, s % 20, s % 128);
        n.articulation = 1;
        notes.push_back(n);
    }
    setRiff(notes, 9, 9);
    ASSERT_EQ(riffer().totalSteps, 288);
    auto& g = build();
    // The other thread lets go after 2 s at the latest: a paint that waited for it fails here
    // instead of hanging.
    std::promise<void> locked, release;
    // Written by the other thread and read only after join(), which orders the two, so a plain
    // bool is enough.
    bool heldToTheEnd = false;
    std::thread holder(
        [&]
        {
            std::lock_guard<NXRecursiveMutex> guard(riffer().lock);
            locked.set_value();
            heldToTheEnd = release.get_future().wait_for(std::chrono::seconds(2)) == std::future_status::timeout;
        });
    // The paint must start only once the other thread really owns the lock, or the test could pass
    // without meeting it.
    locked.get_future().wait();
    const auto image = g.createComponentSnapshot(g.getLocalBounds());
    // Lets the holder go before it is joined. If the paint had waited for the lock, the holder's
    // wait would have timed out already and heldToTheEnd would be true.
    release.set_value();
    holder.join();
    EXPECT_FALSE(heldToTheEnd) << "the paint waited for the riffer's lock";
    // A note box in its velocity colour: red 2 (v mod 128), green 0x17, blue 255 - (2 v mod 256).
    const auto colour = image.getPixelAt(34 * 3 + 45, g.noteBoxTop(3) + 5);
    // The pixel is in the second step of the note at step 3, which is on string 3 with velocity 3:
    // red is 2 * 3 = 6 and blue 255 - 6 = 249.
    EXPECT_TRUE(near(colour, juce::Colour(uint8_t { 6 }, uint8_t { 0x17 }, uint8_t { 249 }))) << colour.toString();
}

TEST_F(RiffGrid, EditsArePublishedAsTheRiffTheAudioThreadPlays)
{
    setRiff({ makeNote(2, 0, 0, 5) });
    auto& g = build();
    const NXRiff* before = &list().riff;
    g.chooseTool(Grid::drawTool);
    // The press at step 3 makes the note and each move stretches it, so the result is one note of
    // steps 3 to 7 and not one per step. It has fret 0 because no note was pressed on string 4
    // before.
    drag(cell(4, 3), { cell(4, 5), cell(4, 7) });
    EXPECT_EQ(before, &list().riff);
    EXPECT_EQ(rowOf(live(), 4), (std::vector<std::array<int, 3>> { { 3, 7, 0 } })) << "drawn as long as the drag";
    EXPECT_EQ(allRows(live()), allRows(g.riff()));
    // A riff replaced elsewhere drops the grid's selection and shows the new notes.
    click(cell(4, 3));
    ASSERT_EQ(g.selectedNotes().size(), 1u);
    int replaced = 0;
    g.onNotesReplaced = [&] { ++replaced; };
    setRiff({ makeNote(1, 1, 1, 2) });
    g.repaint();
    // repaint() only asks for a paint. The snapshot carries one out, and it is while painting that
    // the grid notices the new riff.
    g.createComponentSnapshot(g.getLocalBounds());
    EXPECT_TRUE(g.selectedNotes().empty());
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(allRows(g.riff()), allRows(live()));
    // A delete tells the page too: its bend editor must not keep showing a note that is gone.
    click(cell(1, 1));
    // The selection comes from the click, and a delete counts as a replacement just as the riff
    // set from outside did, hence 2.
    g.editOperation(Grid::deleteOp);
    EXPECT_EQ(replaced, 2);
    EXPECT_TRUE(live().rows[1].empty());
}

TEST_F(RiffGrid, EditMenuTextsAndEnabledItemsFollowTheSelection)
{
    setRiff({ makeNote(2, 0, 0, 5) });
    auto& g = build();
    // The row under the pointer gives the noun in the menu's texts, here FX, and updatePopupMenu()
    // reads it, so the hover comes first.
    hoverAt(cell(NXRiff::fxRow, 3));
    g.updatePopupMenu();
    juce::StringArray texts, enabled;
    // Separators are left out of texts, so the indices below count only real items.
    for (juce::PopupMenu::MenuItemIterator it(g.getEditMenu()); it.next();)
        if (!it.getItem().isSeparator)
        {
            texts.add(it.getItem().text);
            if (it.getItem().isEnabled)
                enabled.add(juce::String(it.getItem().itemID));
        }
    const juce::String c(cmdName);
    EXPECT_EQ(texts[0], "Undo " + c + "Z)");
    EXPECT_EQ(texts[6], "Delete (" + juce::String(deleteName));
    EXPECT_EQ(texts[8], "Select All FX " + c + "A)");
    // With no note selected and nothing copied, only these four ids are enabled; Delete is not
    // among them.
    EXPECT_EQ(enabled.joinIntoString(","), "1,2,8,9");
    g.editOperation(Grid::selectAllOp);
    EXPECT_EQ(g.selectedNotes().size(), 1u) << "select all takes every row, whatever the noun";
}

TEST_F(RiffGrid, LegatoRestrictClearAllAndChordCuts)
{
    struct Case
    {
        const char* name;
        std::vector<NXRiffNote> notes;
        std::vector<Grid::Key> selected;
        int op;
        std::vector<std::pair<int, std::vector<std::array<int, 3>>>> expected; // row, notes
    };
    // A key is a step and then a row, so { 3, 1 } is the note on string 1 that begins at step 3.
    // Legato ends a note one step before the next on its row, or at step 15 when none follows.
    // Restrict looks at the other rows: string 4 starting at 5 cuts 0 to 9 down to 0 to 4.
    const std::vector<Case> cases {
        { "legato up to the next note",
          { makeNote(1, 1, 1), makeNote(1, 6, 7) },
          { { 1, 1 } },
          Grid::legatoOp,
          { { 1, { { 1, 5, 0 }, { 6, 7, 0 } } } } },
        { "legato to the end of the measure",
          { makeNote(1, 3, 4) },
          { { 3, 1 } },
          Grid::legatoOp,
          { { 1, { { 3, 15, 0 } } } } },
        { "legato at the measure's end",
          { makeNote(1, 3, 15) },
          { { 3, 1 } },
          Grid::legatoOp,
          { { 1, { { 3, 15, 0 } } } } },
        { "restrict where another string starts",
          { makeNote(1, 0, 9), makeNote(4, 5, 6) },
          { { 0, 1 } },
          Grid::restrictOp,
          { { 1, { { 0, 4, 0 } } }, { 4, { { 5, 6, 0 } } } } },
        { "cut a chord entry with its strings",
          { makeNote(NXRiff::chordRow, 2, 3), makeNote(0, 2, 3, 3) },
          { { 2, NXRiff::chordRow } },
          Grid::cutOp,
          { { NXRiff::chordRow, {} }, { 0, {} } } },
    };
    for (const auto& c : cases)
    {
        setRiff(c.notes);
        auto& g = build();
        g.selectNotes(c.selected);
        g.editOperation(c.op);
        for (const auto& [row, notes] : c.expected)
            EXPECT_EQ(rowOf(live(), row), notes) << c.name << ", row " << row;
        // The star appears even where the notes come out as they were, as for the note that
        // already reached the measure's end.
        EXPECT_EQ(live().name, "Test*") << c.name;
    }
    // Clear all on an empty riff still takes a snapshot; undo at the oldest one only sounds the alert.
    setRiff({});
    auto& g = build();
    const auto snapshots = riffer().snapshotCount();
    g.editOperation(Grid::clearAllOp);
    EXPECT_EQ(riffer().snapshotCount(), snapshots + 1);
    // There are two states, before and after the clear. The first undo and the first redo each
    // have somewhere to go; the second of each is at the end of the history and only raises the
    // count, to 1 and then 2.
    g.editOperation(Grid::undoOp);
    EXPECT_EQ(alerts, 0);
    g.editOperation(Grid::undoOp);
    EXPECT_EQ(alerts, 1);
    g.editOperation(Grid::redoOp);
    g.editOperation(Grid::redoOp);
    EXPECT_EQ(alerts, 2);
}

TEST_F(RiffGrid, EveryEditIsOneUndoStepAndRedoBringsBackTheRiffAfterIt)
{
    // Two edits in a row; undo walks back one edit at a time, redo forward again.
    using Edit = std::function<void(Grid&)>;
    // Makes an edit to be run later, so the inner lambda keeps keys, ops and hover by value: the
    // arguments are gone by then. Without keys the current selection stays, which lets the second
    // duplicate work on the first one's copy. Without a hover the pointer stays where it was.
    const auto on = [this](std::vector<Grid::Key> keys, std::vector<int> ops, int hover = -1) -> Edit
    {
        return [this, keys, ops, hover](Grid& g)
        {
            if (!keys.empty())
                g.selectNotes(keys);
            if (hover >= 0)
                hoverAt(cell(2, hover));
            for (const int op : ops)
                g.editOperation(op);
        };
    };
    const auto measures = [](int count) -> Edit
    {
        // What the page's measures box does with its choice.
        return [count](Grid& g) { g.changeRiff([count](NXRiff& r) { r.measures = count; }, true); };
    };
    struct Case
    {
        const char* name;
        Edit first, second;
    };
    // The second edit of each pair must find something left to change. For restrict, 0 to 9 on
    // string 4 is cut to step 0 by the note starting at 1, and then 4 to 8 on string 1 to 4 to 5
    // by the one starting at 6. The second paste uses what the first edit copied.
    const Case cases[] = {
        { "delete", on({ { 1, 2 } }, { Grid::deleteOp }), on({ { 6, 2 } }, { Grid::deleteOp }) },
        { "cut", on({ { 1, 2 } }, { Grid::cutOp }), on({ { 6, 2 } }, { Grid::cutOp }) },
        { "paste", on({ { 1, 2 } }, { Grid::copyOp, Grid::pasteOp }, 10), on({}, { Grid::pasteOp }, 13) },
        { "duplicate", on({ { 1, 2 } }, { Grid::duplicateOp }), on({}, { Grid::duplicateOp }) },
        { "legato", on({ { 1, 2 } }, { Grid::legatoOp }), on({ { 6, 2 } }, { Grid::legatoOp }) },
        { "restrict", on({ { 0, 4 } }, { Grid::restrictOp }), on({ { 4, 1 } }, { Grid::restrictOp }) },
        { "clear all", on({ { 1, 2 } }, { Grid::deleteOp }), on({}, { Grid::clearAllOp }) },
        { "measures box", measures(2), measures(3) },
    };
    // The riff is compared as the XML it is saved as, so that a change of the measures shows as
    // well as a change of notes.
    const auto text = [this] { return QOMParameterList::createRiffXml(live())->toString(); };
    for (const auto& c : cases)
    {
        setRiff({ makeNote(2, 1, 2, 5), makeNote(2, 6, 7, 9), makeNote(4, 0, 9, 2), makeNote(1, 4, 8, 1) });
        auto& g = build();
        alerts = 0;
        const juce::String before = text();
        c.first(g);
        const juce::String afterFirst = text();
        c.second(g);
        const juce::String afterSecond = text();
        // Without these two checks an edit that did nothing would pass all the undo and redo
        // comparisons.
        ASSERT_NE(afterFirst, before) << c.name;
        ASSERT_NE(afterSecond, afterFirst) << c.name;
        g.editOperation(Grid::undoOp);
        EXPECT_EQ(text(), afterFirst) << c.name << ": one undo takes back only the second edit";
        g.editOperation(Grid::undoOp);
        EXPECT_EQ(text(), before) << c.name << ": a second undo the first";
        g.editOperation(Grid::redoOp);
        EXPECT_EQ(text(), afterFirst) << c.name << ": redo brings back the first edit";
        g.editOperation(Grid::redoOp);
        EXPECT_EQ(text(), afterSecond) << c.name << ": and the second";
        EXPECT_EQ(alerts, 0) << c.name;
        EXPECT_EQ(live().name, "Test*") << c.name;
    }
}

TEST_F(RiffGrid, AttributesChangeTheSelectionWithinTheirLimits)
{
    auto entry = makeNote(NXRiff::chordRow, 4, 5);
    setRiff({ makeNote(1, 0, 0, 18, 120), makeNote(2, 2, 2, 10, 100), entry, makeNote(0, 4, 5, 2, 50),
              makeNote(3, 3, 6, 1, 50) });
    auto& g = build();
    g.selectNotes({ { 0, 1 }, { 2, 2 } });
    // Without the absolute form, the value is meant for the first selected note and the others
    // move by the same amount: 24 - 18 adds 6, so 10 becomes 16, while the first note would reach
    // 24 and is held at 22.
    g.setAttribute(Grid::fretAttr, 18 + 6, false);
    EXPECT_EQ(live().rows[1][0].fret, 22) << "the fret stops at 22";
    EXPECT_EQ(live().rows[2][0].fret, 16);
    // 127 is 7 above the first note's 120, so 100 becomes 107.
    g.setAttribute(Grid::velocityAttr, 127, false);
    EXPECT_EQ(live().rows[1][0].velocity, 127);
    EXPECT_EQ(live().rows[2][0].velocity, 107) << "a velocity change keeps the difference";
    g.setAttribute(Grid::velocityAttr, 5, true);
    EXPECT_EQ(live().rows[2][0].velocity, 5) << "the absolute form";
    // The chord entry's articulation reaches the string note that begins with it, not the one that
    // only overlaps it.
    g.selectNotes({ { 4, NXRiff::chordRow } });
    g.setAttribute(Grid::articulationAttr, 2, false);
    EXPECT_EQ(live().rows[NXRiff::chordRow][0].articulation, 2);
    EXPECT_EQ(live().rows[0][0].articulation, 2);
    EXPECT_EQ(live().rows[3][0].articulation, 0);
}

TEST_F(RiffGrid, ARubberBandWithTheCommandKeyTogglesWhatItCovers)
{
    setRiff({ makeNote(1, 1, 1), makeNote(2, 2, 2), makeNote(3, 3, 3), makeNote(5, 9, 9) });
    auto& g = build();
    // One selected note lies inside the coming band and one outside it, so the test sees both a
    // deselection and a note left alone.
    g.selectNotes({ { 1, 1 }, { 9, 5 } });
    const auto cmd = juce::ModifierKeys(juce::ModifierKeys::commandModifier);
    // From an empty cell above string 3 at step 0 down to string 1 at step 4.
    drag(cell(3, 0), { cell(2, 2), cell(1, 4) }, cmd);
    // Each note begins at a step of its own, so the begins are enough to tell which notes are
    // selected.
    std::vector<int> begins;
    for (const auto* n : g.selectedNotes())
        begins.push_back(n->begin);
    EXPECT_EQ(begins, (std::vector<int> { 2, 3, 9 })) << "step 1 deselected, 2 and 3 added, 9 kept";
    EXPECT_TRUE(g.getBandRectangle().isEmpty()) << "the release clears the band";
}

TEST(RiffPopUps, TheCircleTogglesTheSegmentUnderTheClick)
{
    // The circle works on the caller's array, so the test reads the result from flags directly.
    bool flags[12] = {};
    NXCircle circle(nullptr, flags);
    struct Case
    {
        int x, y, segment;
    };
    // 12 o'clock C, 3 o'clock D#, 6 o'clock F#; (114, 114) lies exactly on the border between E
    // and F and goes to F, the clockwise one.
    for (const auto& c : { Case { 74, 10, 0 }, Case { 140, 74, 3 }, Case { 74, 140, 6 }, Case { 114, 114, 5 } })
    {
        // A click toggles, so every case starts from all off.
        std::fill(std::begin(flags), std::end(flags), false);
        circle.mouseDown(mouseAt(circle, { c.x, c.y }));
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(flags[i], i == c.segment) << c.x << "," << c.y << " segment " << i;
    }
    circle.setEnabled(false);
    circle.mouseDown(mouseAt(circle, { 74, 10 }));
    EXPECT_FALSE(flags[0]) << "a disabled circle ignores clicks";
}

TEST(RiffPopUps, BendPointsFollowTheLevelRowsAndKeepApart)
{
    // The map is given the address of the pointer that owns it, which is how it can delete itself
    // when closed at the end of this test.
    std::unique_ptr<NXBendMap> holder;
    NXRiffNote note;
    note.setBendType(1);
    holder = std::make_unique<NXBendMap>(&holder, note.bendPoints, 1);
    auto& bend = *holder;
    std::vector<std::vector<NXBendPoint>> seen;
    bend.onChange = [&](const std::vector<NXBendPoint>& p) { seen.push_back(p); };
    bend.mouseDown(mouseAt(bend, { 204, 47 }));
    EXPECT_EQ(bend.getGrabbedPoint(), 1);
    bend.mouseDrag(mouseAt(bend, { 238, 99 }));
    // The grid starts at x 34 and is 340 pixels wide, so x 238 is (238 - 34) / 340 = 0.6 and 204,
    // where the point was grabbed, is 0.5.
    EXPECT_NEAR(bend.getPoints()[1].position, 0.6, 1e-9);
    EXPECT_EQ(bend.getPoints()[1].value, 2);
    bend.mouseDrag(mouseAt(bend, { 272, 151 }));
    EXPECT_NEAR(bend.getPoints()[1].position, 0.7, 1e-9);
    EXPECT_EQ(bend.getPoints()[1].value, 2) << "level 0 is no level a point takes";
    bend.mouseUp(mouseAt(bend, { 272, 151 }));
    // One call for each of the two drags; the press and the release change nothing and report
    // nothing.
    EXPECT_EQ(seen.size(), 2u);
    bend.mouseDown(mouseAt(bend, { 100, 80 }));
    EXPECT_EQ(bend.getGrabbedPoint(), -1) << "away from every point";
    bend.mouseUp(mouseAt(bend, { 100, 80 }));
    // The band below the grid moves the editor.
    juce::Component parent;
    parent.setSize(800, 600);
    parent.addChildComponent(bend);
    bend.setTopLeftPosition(10, 10);
    bend.mouseDown(mouseAt(bend, { 100, 170 }));
    bend.mouseDrag(mouseAt(bend, { 130, 190 }));
    bend.mouseUp(mouseAt(bend, { 130, 190 }));
    // The pointer moved by (30, 20) from the press, which is added to the start at (10, 10).
    EXPECT_EQ(bend.getPosition(), juce::Point<int>(40, 30));
    parent.removeChildComponent(&bend);

    // Bend/Release: point 1 dragged toward point 2 stops more than 0.02 before it.
    note.setBendType(2);
    bend.setCurve(note.bendPoints, 2);
    bend.mouseDown(mouseAt(bend, { 34 + 85, 47 }));
    ASSERT_EQ(bend.getGrabbedPoint(), 1);
    bend.mouseDrag(mouseAt(bend, { 34 + 160, 47 }));
    // 160 / 340 is about 0.471 and is accepted. The next move asks for 165 / 340, about 0.485,
    // which is refused whole: the point keeps its last place and does not slide up to the limit.
    EXPECT_NEAR(bend.getPoints()[1].position, 160.0 / 340.0, 1e-9);
    bend.mouseDrag(mouseAt(bend, { 34 + 165, 47 }));
    EXPECT_NEAR(bend.getPoints()[1].position, 160.0 / 340.0, 1e-9) << "within 0.02 of point 2";

    // Its close button hides it at once and deletes it from the message loop, not inside the click.
    bend.buttonClicked(bend.closeButton.get());
    EXPECT_FALSE(bend.isVisible());
    EXPECT_NE(holder, nullptr);
    // The deletion happens in here, after which bend refers to an object that is gone and only
    // holder may be looked at.
    pumpMessages();
    EXPECT_EQ(holder, nullptr);
}

TEST(RiffGridSound, ANoteDrawnOnTheGridSoundsAtItsStringAndFret)
{
    // Made before the processor, which loads its library from the start, and kept until after the
    // processor is destroyed.
    const SustainLibrary library;
    ASSERT_TRUE(library.made);
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    Zorv3AudioProcessor processor;
    processor.waitUntilLoaded();
    ASSERT_EQ(processor.getLoadStatusText(), "Success");
    processor.prepareToPlay(rate, blockSize);
    processor.setParameterFromGUI(pid::riffFeedback, 1.0f);
    auto& control = processor.getControlModule();
    // This viewer gets the processor's own controller, so what a press queues is really played.
    NXRiffViewerV2 viewer(&control.riffer, &processor.getParameterList(), &processor.getController());
    auto& grid = *viewer.riffMap;
    // Drawn on string 2 (D) with the Draw tool and dragged up 100 pixels to fret 5: the open string
    // sounds at the press, stops, and fret 5 sounds until the release.
    grid.chooseTool(NXRiffMapV2::drawTool);
    const juce::Point<int> at(34 * 3 + 17, grid.noteBoxTop(2) + 5);
    grid.mouseMove(mouseAt(grid, at));
    grid.mouseDown(mouseAt(grid, at));
    // 100 pixels at 20 a fret raise the new note from fret 0 to 5.
    grid.mouseDrag(mouseAt(grid, at - juce::Point<int>(0, 100)));
    ASSERT_NE(grid.firstSelectedNote(), nullptr);
    ASSERT_EQ(grid.firstSelectedNote()->fret, 5);
    // Rendered before the release, since letting go of the mouse would end the sound.
    const auto audio = renderMono(processor, 0.5, rate, blockSize);
    grid.mouseUp(mouseAt(grid, at - juce::Point<int>(0, 100)));
    const double expected = noteHz(control.openStringNotes[2] + 5);
    // The window runs from 0.15 to 0.45 s of the 0.5 s rendered. It leaves out the open string's
    // short sound and the attack, which would disturb the pitch reading.
    const size_t from = static_cast<size_t>(0.15 * rate), frames = static_cast<size_t>(0.3 * rate);
    // Silence has no pitch to measure, so the level is checked before the frequency.
    ASSERT_GT(rmsDb(audio.data() + from, frames), -60.0) << "the note sounds";
    const double cents = centsBetween(partialHz(audio.data() + from, frames, rate, expected), expected);
    ::testing::Test::RecordProperty("centsOfDrawnNote", juce::roundToInt(cents * 10.0));
    // A fret is 100 cents, so a tolerance of 8 cannot let a neighbouring fret pass.
    EXPECT_NEAR(cents, 0.0, 8.0);
}
