// The riff note grid: geometry, tools, presses and releases, edit operations, attributes, drags,
// painting, audition and MIDI file drops. See the header for the copy-and-publish rule.

#include "gui/pages/riff/NXRiffMapV2.h"
#include "base/KRLocalPluginController.h"
#include "gui/toolkit/NXLookAndFeelV1.h"
#include "gui/toolkit/NXPalette.h"
#include "gui/toolkit/NXPrompter.h"
#include "guitar/QEFRiffer.h"
#include "music/NXConstants.h"
#include "music/NXRiffer.h"
#include "music/NXUtility.h"
#include "params/QOMParamIds.h"
#include "params/QOMParameterList.h"
#include <algorithm>

// The position of each text is the value of its tool constant: updatePopupMenu() indexes this
// array with the tool and offers it as menu item 100 + tool. Reordering the texts without the
// constants would label the wrong tools. The digits must also agree with the toolOfKey table in
// keyPressed().
const std::array<std::string, 8> NXRiffMapV2::editToolItems_ { "Select (1)",
                                                               "Move (2)(Shift)",
                                                               "Draw (6)(Alt)",
                                                               "Erase (5)",
                                                               "Copy Move",
                                                               "Length Drag",
                                                               std::string("Split (3)") + cmdName + "Alt)",
                                                               "Glue (4)" };

/** Points the riffer's editing calls at the grid's copy for one operation. */
struct NXRiffMapV2::EditScope
{
    // The former target is kept so that scopes can nest: editOperation() opens one and calls
    // deleteSelectedNotes(), which opens another. The inner destructor puts the grid's copy back
    // and the outer one restores what was set before.
    explicit EditScope(NXRiffMapV2& grid) : riffer(*grid.riffer), previous(riffer.editTarget)
    {
        riffer.editTarget = &grid.work;
    }
    ~EditScope() { riffer.editTarget = previous; }
    NXRiffer& riffer;
    NXRiff* previous;
};

namespace
{
constexpr int fxRow = NXRiff::fxRow;
constexpr int chordRow = NXRiff::chordRow;

juce::Image drawnCursor(const std::function<void(juce::Graphics&)>& draw)
{
    // The last argument clears the image, so pixels that the callback leaves alone stay
    // transparent. Drawings and hot spots both use these 24 by 24 coordinates.
    juce::Image image(juce::Image::ARGB, 24, 24, true);
    juce::Graphics g(image);
    draw(g);
    return image;
}

juce::String beforeParenthesis(const std::string& text)
{
    // A text like "E4(64)" gives "E4"; a text without a parenthesis comes back whole.
    return juce::String(text).upToFirstOccurrenceOf("(", false, false);
}
} // namespace

NXRiffMapV2::NXRiffMapV2(NXRiffer* r, QOMParameterList* l, juce::Viewport* v, NXPluginController* c)
    : riffer(r), list(l), viewport(v), controller(c)
{
    // The sound is a replaceable callback, and alert() does nothing when it is empty.
    alertSound = [] { juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound(); };
    // The version is read before the copy is taken. Should the riff change between the two calls,
    // the stored version is the older one and the next syncWithRiffer() simply copies again; in
    // the other order that change would go unnoticed.
    knownVersion = riffer->riffVersionNow();
    work = riffer->riffCopy();
    setWantsKeyboardFocus(true);
    makeCursors();
    updatePopupMenu();
}

NXRiffMapV2::~NXRiffMapV2()
{
    // A note auditioned by a gesture still running gets its note-off: the grid may go mid-gesture.
    if (hasPressed && (list == nullptr || list->isOn(QOMParamId::riffFeedback)))
        releaseAudition();
    // The start step follows the grid's selection, so it goes back to zero with the grid. The
    // riffer is used here and therefore has to outlive the grid.
    riffer->startStep = 0;
}

// ---- geometry

int NXRiffMapV2::gridWidthFor(int steps) noexcept
{
    // The width follows the step count with one extra pixel, but does not fall below minimumWidth;
    // zero or negative counts give that minimum too.
    return stepWidth * steps > minimumWidth ? stepWidth * steps + 1 : minimumWidth;
}

int NXRiffMapV2::stringCount() const noexcept
{
    // The lower limit of 1 keeps rowHeight() from dividing by zero, and the upper one keeps string
    // rows inside the arrays sized for maxStrings.
    return juce::jlimit(1, NXRiffer::maxStrings, static_cast<int>(riffer->stringCount));
}
int NXRiffMapV2::rowHeight() const noexcept
{
    return stringArea / stringCount();
}
int NXRiffMapV2::totalSteps() const noexcept
{
    return std::max(0, static_cast<int>(riffer->totalSteps));
}
bool NXRiffMapV2::hasChordTrack() const noexcept
{
    // The chord row exists just when the riffer has a strummer; hit testing, painting and file
    // drops all ask here.
    return riffer->strummer != nullptr;
}

// Maps any point to a cell by clamping, so points outside the grid also get one; hoverCellAt() is
// the variant that refuses them. Row 0 is the lowest string on screen: with six strings, a point
// two row heights below stringTop gives 6 - 1 - 2 = row 3. The column can equal totalSteps(), one
// past the last step, so a caller that places notes must check that limit itself.
NXRiffMapV2::Cell NXRiffMapV2::hitTest(int x, int y) const noexcept
{
    const int n = stringCount(), h = rowHeight();
    Cell cell;
    cell.column = juce::jlimit(0, totalSteps(), x / stepWidth);
    // The chord row lies below the FX row and is tested first, because its points also satisfy the
    // FX test that follows. Without a chord track they count as FX.
    if (y >= h + fxTop && hasChordTrack())
        cell.row = chordRow;
    else if (y > 116)
        cell.row = fxRow;
    else if (y < stringTop)
        cell.row = n - 1;
    else
        cell.row = std::max(0, n - 1 - (y - stringTop) / h);
    return cell;
}

NXRiffMapV2::Cell NXRiffMapV2::hoverCellAt(int x, int y) const noexcept
{
    // The default cell returned here is the invalid one that hover.valid() rejects. The bounds are
    // checked before hitTest(), which would pull an outside point onto the nearest cell.
    if (x < 0 || x >= stepWidth * totalSteps() || y < 43 || y >= rowHeight() + 129)
        return {};
    return hitTest(x, y);
}

int NXRiffMapV2::noteBoxTop(int row) const noexcept
{
    const int n = stringCount(), h = rowHeight();
    if (row == fxRow)
        return fxTop;
    if (row == chordRow)
        return h + fxTop;
    // Centres a box 12 pixels high in its string row and lifts it by 3 when there are fewer than
    // six strings. With four strings, a row height of 20 and row 1, the top is 4 + 2 * 20 +
    // stringTop - 3 = stringTop + 41. paint() repeats this sum for the string notes, so both have
    // to change together.
    return (h - 12) / 2 + (n - 1 - row) * h + stringTop - (n < 6 ? 3 : 0);
}

// ---- notes by key

NXRiffNote* NXRiffMapV2::find(const Key& key)
{
    // A note is found by its exact first step, not by the steps it covers; noteCovering() does the
    // latter. The result points into the working copy, which is why addNoteAt() and glue() keep
    // keys and look the note up again after the riffer has added or removed notes.
    if (key.row < 0 || key.row >= NXRiff::rowCount)
        return nullptr;
    for (auto& note : work.rows[static_cast<size_t>(key.row)])
        if (note.begin == key.begin)
            return &note;
    return nullptr;
}

const NXRiffNote* NXRiffMapV2::find(const Key& key) const
{
    // The other overload just searches, so casting away const here writes nothing.
    return const_cast<NXRiffMapV2*>(this)->find(key);
}

std::vector<const NXRiffNote*> NXRiffMapV2::selectedNotes() const
{
    // Keys whose note has gone are skipped, so the result can be shorter than the selection. The
    // pointers hold only until the working copy changes; moveDrag() and the clipboard therefore
    // copy the notes at once.
    std::vector<const NXRiffNote*> notes;
    for (const auto& key : selection)
        if (const NXRiffNote* note = find(key))
            notes.push_back(note);
    return notes;
}

const NXRiffNote* NXRiffMapV2::firstSelectedNote() const
{
    // "First" means first in the order of the key set, not the note that was clicked first. The
    // note found here sets startStep, the scroll target and the reference value in setAttribute().
    for (const auto& key : selection)
        if (const NXRiffNote* note = find(key))
            return note;
    return nullptr;
}

bool NXRiffMapV2::isSelected(const NXRiffNote& note) const
{
    return selection.count(keyOf(note)) > 0;
}

void NXRiffMapV2::selectNotes(const std::vector<Key>& keys)
{
    // Synchronising comes first for two reasons: the keys are checked against the current notes,
    // and a sync that finds a new riff clears the selection, which would wipe the keys if it came
    // later.
    syncWithRiffer();
    selection.clear();
    for (const auto& key : keys)
        if (find(key) != nullptr)
            selection.insert(key);
    repaint();
    sendChangeMessage();
}

void NXRiffMapV2::setBendPoints(const std::vector<NXBendPoint>& points)
{
    if (selection.empty())
        return;
    // Just the first selected note takes the points, however many are selected. The change is
    // published without a call to riffModified().
    if (NXRiffNote* note = find(*selection.begin()))
    {
        note->bendPoints = points;
        publish();
    }
}

// ---- keeping the copy in step with the riffer

void NXRiffMapV2::publish()
{
    // Storing the version that publishing returns marks the change as the grid's own. Without it
    // the next syncWithRiffer() would take it for an outside change, copy the riff back and drop
    // the selection in the middle of a gesture.
    knownVersion = riffer->publishRiff(work);
}

// Returns true when the notes were replaced, which mouseDrag() uses to abandon the rest of its
// gesture. Pointers into the working copy do not survive that case, so callers synchronise before
// they look notes up.
bool NXRiffMapV2::syncWithRiffer()
{
    const uint32_t version = riffer->riffVersionNow();
    if (version == knownVersion)
        return false;
    // The version is stored before forgetNotes() runs, because that calls onNotesReplaced; a
    // callback that comes back into the grid then finds it up to date and does not copy a second
    // time.
    knownVersion = version;
    work = riffer->riffCopy();
    forgetNotes();
    return true;
}

// Returns the view position that keeps x visible, and moves only when x is within about 40 pixels
// of an edge. With a view of 400 at 0 and a map of 2000, x = 370 puts x in the middle at 170. Near
// the right end, x = 1800 in a view at 1420 gives 1760, which the JUCE viewport limits to its
// range. On the left, x = 1000 in a view at 980 gives 800, and x = 100 in a view at 80 gives 0.
int NXRiffMapV2::followedViewX(int x, int viewX, int viewWidth, int mapWidth) noexcept
{
    const int half = viewWidth / 2;
    if (x >= viewX + viewWidth - 39)
        return mapWidth - x >= half + 40 ? x - half : x - 40;
    if (x <= viewX + 39)
        return x >= half + 40 ? x - half : 0;
    return viewX;
}

void NXRiffMapV2::followPlayPosition()
{
    // The repaint comes before the tests because the lit notes must follow playback even when
    // automatic scrolling is off.
    repaint();
    if (viewport == nullptr || list == nullptr || !list->riffAutoScroll)
        return;
    const int T = totalSteps();
    int step = 0;
    // A last played step below zero counts as zero, and longer counts wrap round the riff; testing
    // T first keeps the modulo from dividing by zero. When nothing plays, the view follows the
    // first selected note, and with no selection it goes back to step 0.
    if (riffer->on && T > 0)
        step = juce::jmax(0, riffer->lastPlayedStep()) % T;
    else if (const auto* first = firstSelectedNote())
        step = first->begin;
    const auto view = viewport->getViewPosition();
    const int x = followedViewX(step * stepWidth, view.x, viewport->getViewWidth(), getWidth());
    if (x != view.x)
        viewport->setViewPosition(x, view.y);
}

void NXRiffMapV2::riffChanged()
{
    // Takes a new copy without comparing versions, unlike syncWithRiffer(), so the selection and
    // any running gesture are dropped even if the version had not moved.
    knownVersion = riffer->riffVersionNow();
    work = riffer->riffCopy();
    forgetNotes();
}

// Runs an outside edit on the working copy between a sync and a publish, so the edit starts from
// the current notes. The selection stays, so a change that moves or removes notes can leave keys
// that find() no longer resolves.
void NXRiffMapV2::changeRiff(const std::function<void(NXRiff&)>& change, bool modified)
{
    syncWithRiffer();
    change(work);
    if (modified)
    {
        // The riffer must see the grid's copy while it records the modification, since the change
        // has not been published yet.
        EditScope scope(*this);
        riffer->riffModified();
    }
    publish();
    repaint();
}

void NXRiffMapV2::markModified()
{
    // An empty change with the modified flag set: nothing in the notes moves, but riffModified()
    // and the publish still run.
    changeRiff([](NXRiff&) {}, true);
}

void NXRiffMapV2::rescaleToQuantize(int level)
{
    syncWithRiffer();
    {
        EditScope scope(*this);
        riffer->changeLengthByQuantize(level);
    }
    publish();
    // A new quantize level changes the step positions, and keys are made of positions, so the
    // selection and the gesture state no longer name the right notes.
    forgetNotes();
}

void NXRiffMapV2::forgetNotes()
{
    // The pressed note can no longer be looked up once the copy has been replaced, so the audition
    // is ended by releasing everything instead of by a note-off for one string.
    if (hasPressed)
        noteFeedBackOff(nullptr);
    hasPressed = false;
    pressDeleted = true; // the rest of a running gesture has nothing left to work on
    hasHovered = false;
    selection.clear();
    selectionSnapshot.clear();
    dragCopies.clear();
    riffer->startStep = 0;
    if (onNotesReplaced)
        onNotesReplaced();
    repaint();
    sendChangeMessage();
}

void NXRiffMapV2::alert()
{
    if (alertSound)
        alertSound();
}

void NXRiffMapV2::clearSelection()
{
    // startStep follows the selection and so returns to zero with it. Callers that select
    // something afterwards leave it there until releaseSteps() sets it again.
    selection.clear();
    riffer->startStep = 0;
    repaint();
    sendChangeMessage();
}

NXRiffNote* NXRiffMapV2::addNoteAt(Cell cell)
{
    const int n = stringCount();
    EditScope scope(*this);
    // A new string note takes the fret last remembered for its string, from a press or a fret
    // change on it; the FX and chord rows pass -1 instead.
    const int value = cell.row < n ? rowValues[static_cast<size_t>(cell.row)] : -1;
    NXRiffNote* note = riffer->addNote(cell.column, cell.row, value, riffer->newNoteVelocity, true);
    if (note == nullptr)
        return nullptr;
    const Key key = keyOf(*note);
    // A chord entry that begins on the same step is brought up to date with the added string note.
    // The flag is false because the strings changed first; setAttribute() passes true when the
    // entry's own root or type was changed.
    if (cell.row < n)
        if (NXRiffNote* entry = work.noteCovering(chordRow, cell.column);
            entry != nullptr && entry->begin == cell.column)
            riffer->setChord(*entry, false);
    // The note is looked up again by key, since the calls above work on the same rows and the
    // earlier pointer may be out of date. Holding Ctrl while adding gives an up strum.
    note = find(key);
    if (note != nullptr)
        note->strumDown = !ctrl;
    addedInGesture = true;
    return note;
}

// ---- tools

void NXRiffMapV2::makeCursors()
{
    // Fills the cursor table that getMouseCursor() indexes with the current tool. The two numbers
    // after each drawing are its hot spot in the coordinates of the image: the draw tool points
    // with its tip at 7, 20, the first point of its path. A changed shape needs its hot spot moved
    // as well.
    const juce::Colour ink(NXPalette::Image::cursorInk), edge(NXPalette::Image::cursorEdge);
    auto outlined = [&](juce::Graphics& g, const juce::Path& p)
    {
        g.setColour(ink);
        g.fillPath(p);
        g.setColour(edge);
        g.strokePath(p, juce::PathStrokeType(1.0f));
    };
    toolCursors[selectTool] = juce::MouseCursor::NormalCursor;
    toolCursors[lengthDragTool] = juce::MouseCursor::LeftRightResizeCursor;
    toolCursors[moveTool] = juce::MouseCursor(drawnCursor(
                                                  [&](juce::Graphics& g)
                                                  {
                                                      juce::Path p;
                                                      p.addArrow({ 13, 13, 13, 2 }, 2.0f, 7.0f, 5.0f);
                                                      p.addArrow({ 13, 13, 13, 24 }, 2.0f, 7.0f, 5.0f);
                                                      p.addArrow({ 13, 13, 2, 13 }, 2.0f, 7.0f, 5.0f);
                                                      p.addArrow({ 13, 13, 24, 13 }, 2.0f, 7.0f, 5.0f);
                                                      outlined(g, p);
                                                  }),
                                              13, 13);
    toolCursors[drawTool] = juce::MouseCursor(drawnCursor(
                                                  [&](juce::Graphics& g)
                                                  {
                                                      juce::Path p;
                                                      p.startNewSubPath(7, 20);
                                                      p.lineTo(9, 14);
                                                      p.lineTo(19, 4);
                                                      p.lineTo(23, 8);
                                                      p.lineTo(13, 18);
                                                      p.closeSubPath();
                                                      outlined(g, p);
                                                  }),
                                              7, 20);
    toolCursors[eraseTool] =
        juce::MouseCursor(drawnCursor(
                              [&](juce::Graphics& g)
                              {
                                  juce::Path p;
                                  p.addRoundedRectangle(6.0f, 5.0f, 14.0f, 12.0f, 2.0f);
                                  p.applyTransform(juce::AffineTransform::rotation(0.6f, 13.0f, 11.0f));
                                  outlined(g, p);
                              }),
                          9, 17);
    toolCursors[copyMoveTool] = juce::MouseCursor(drawnCursor(
                                                      [&](juce::Graphics& g)
                                                      {
                                                          juce::Path p;
                                                          p.startNewSubPath(7, 6);
                                                          p.lineTo(7, 20);
                                                          p.lineTo(11, 16);
                                                          p.lineTo(17, 16);
                                                          p.closeSubPath();
                                                          outlined(g, p);
                                                          juce::Path plus;
                                                          plus.addRectangle(16.0f, 5.0f, 2.0f, 8.0f);
                                                          plus.addRectangle(13.0f, 8.0f, 8.0f, 2.0f);
                                                          outlined(g, plus);
                                                      }),
                                                  7, 6);
    toolCursors[splitTool] = juce::MouseCursor(drawnCursor(
                                                   [&](juce::Graphics& g)
                                                   {
                                                       juce::Path p;
                                                       p.addEllipse(3.0f, 14.0f, 6.0f, 6.0f);
                                                       p.addEllipse(11.0f, 14.0f, 6.0f, 6.0f);
                                                       p.addTriangle(5.0f, 6.0f, 12.0f, 15.0f, 9.0f, 15.0f);
                                                       outlined(g, p);
                                                   }),
                                               5, 6);
    toolCursors[glueTool] = juce::MouseCursor(drawnCursor(
                                                  [&](juce::Graphics& g)
                                                  {
                                                      juce::Path p;
                                                      p.addRoundedRectangle(4.0f, 3.0f, 8.0f, 10.0f, 2.0f);
                                                      p.addTriangle(5.0f, 13.0f, 11.0f, 13.0f, 8.0f, 17.0f);
                                                      outlined(g, p);
                                                  }),
                                              7, 16);
}

juce::MouseCursor NXRiffMapV2::getMouseCursor()
{
    return toolCursors[static_cast<size_t>(currentTool)];
}

void NXRiffMapV2::chooseTool(int tool)
{
    // chosenTool is what the user picked, while currentTool is what acts at the moment, after
    // modifier keys and hover have been taken into account. Gestures read currentTool, so a choice
    // takes effect only through checkEditToolState().
    chosenTool = juce::jlimit(0, 7, tool);
    checkEditToolState();
}

// Derives the acting tool from the chosen one. Only the select and draw tools change with keys and
// hover; the others act as chosen. It has to run after each change to the modifiers, the hover
// state or the choice.
void NXRiffMapV2::checkEditToolState()
{
    int tool = chosenTool;
    if (chosenTool == selectTool)
    {
        // The order of the tests decides: the two-key combinations must come before plain Alt, or
        // Alt with the command key would never split. Without modifiers, the edges of a note give
        // the length tool and its middle the select tool. On Windows and Linux, JUCE reports Ctrl
        // as the command key, so both flags are set there.
        if (alt && command)
            tool = splitTool;
        else if (alt && shift)
            tool = selectTool;
        else if (alt)
            tool = hasHovered ? copyMoveTool : drawTool;
        else if (!command && shift)
            tool = moveTool;
        else
            tool = hasHovered && !pointerInMiddle ? lengthDragTool : selectTool;
    }
    else if (chosenTool == drawTool)
        tool = hasHovered ? lengthDragTool : drawTool;
    // Mouse moves arrive here continuously, so the cursor, the menu and the change message are
    // renewed only when the tool really differs.
    if (tool == currentTool)
        return;
    currentTool = tool;
    updateMouseCursor();
    updatePopupMenu();
    sendChangeMessage();
}

void NXRiffMapV2::modifierKeysChanged(const juce::ModifierKeys& m)
{
    alt = m.isAltDown();
    shift = m.isShiftDown();
    ctrl = m.isCtrlDown();
    command = m.isCommandDown();
    checkEditToolState();
}

void NXRiffMapV2::mouseEnter(const juce::MouseEvent& e)
{
    modifierKeysChanged(e.mods);
}

void NXRiffMapV2::refreshHover(int x, int y)
{
    // While a note is pressed the hover cell is frozen, because moveDrag() uses it as the last
    // cell it handled. The calls after a release run with hasPressed already false and update it
    // again.
    if (!hasPressed)
    {
        hover = hoverCellAt(x, y);
        repaint();
    }
    hasHovered = false;
    pointerInMiddle = true;
    if (hover.valid())
        if (const NXRiffNote* note = work.noteCovering(hover.row, hover.column))
        {
            hasHovered = true;
            hovered = keyOf(*note);
            // The middle excludes the first 11 pixels of the note and everything from pixel 22 of
            // its last step on. For a note over steps 2 to 4 it lies between stepWidth * 2 + 11
            // and stepWidth * 4 + 22; outside it the select tool turns into the length tool.
            pointerInMiddle = x > stepWidth * note->begin + 11 && x < stepWidth * note->end + 22;
        }
    checkEditToolState();
}

void NXRiffMapV2::mouseMove(const juce::MouseEvent& e)
{
    // The sync precedes the hover test so that the note under the pointer comes from the current
    // riff. The modifiers are stored directly because refreshHover() ends by deriving the tool,
    // with both the new keys and the new hover.
    syncWithRiffer();
    alt = e.mods.isAltDown();
    shift = e.mods.isShiftDown();
    ctrl = e.mods.isCtrlDown();
    command = e.mods.isCommandDown();
    refreshHover(e.x, e.y);
}

// ---- press and release

void NXRiffMapV2::mouseDown(const juce::MouseEvent& e)
{
    syncWithRiffer();
    alt = e.mods.isAltDown();
    shift = e.mods.isShiftDown();
    ctrl = e.mods.isCtrlDown();
    command = e.mods.isCommandDown();
    if (isShowing())
        grabKeyboardFocus();
    // These flags are reset after the sync, whose forgetNotes() sets pressDeleted. In the other
    // order, a press that follows an outside change would have its whole drag ignored.
    pressDeleted = false;
    dragging = false;
    addedInGesture = false;

    // A double click adds a note only with the select tool and on an empty cell. The hover state
    // still comes from the click before it, which has already gone through the normal press and
    // release.
    if (e.getNumberOfClicks() >= 2 && !e.mods.isPopupMenu())
    {
        if (currentTool == selectTool && hover.valid() && !hasHovered)
        {
            clearSelection();
            if (NXRiffNote* note = addNoteAt(hover))
            {
                pressed = keyOf(*note);
                hasPressed = true;
                pressCopy = *note;
                selection = { pressed };
                noteFeedBack(note);
                // The release turns this flag into one riffModified() call; here the note is
                // merely published so that the riffer has it at once.
                modified = true;
                publish();
                repaint();
            }
        }
        return;
    }

    refreshHover(e.x, e.y);
    pressPosition = e.getPosition();
    lastX = e.x;
    lastY = e.y;

    if (e.mods.isPopupMenu())
    {
        // A right click on a note selects it only if nothing else is selected, so the menu has
        // something to work on and an existing group is kept.
        if (hasHovered && selection.empty())
            selection.insert(hovered);
        showMenu();
    }
    else if (hover.valid() && currentTool == drawTool)
    {
        clearSelection();
        // A cell that already holds a note is not filled again: that note becomes the pressed one,
        // and modified stays as it was.
        NXRiffNote* note = hasHovered ? find(hovered) : nullptr;
        if (note == nullptr && (note = addNoteAt(hover)) != nullptr)
        {
            noteFeedBack(note);
            modified = true;
        }
        // With both edge flags off, a drag that goes on from here moves the right end in
        // lengthDrag(), while its vertical part changes the value.
        pointerInMiddle = false;
        pointerAtLeftEdge = false;
        if (note != nullptr)
        {
            pressed = keyOf(*note);
            hasPressed = true;
            pressCopy = *note;
            selection = { pressed };
        }
    }
    else if (hover.valid() && hasHovered && find(hovered) != nullptr)
        pressOnNote(e, *find(hovered));
    else
    {
        // With the command key, the present selection is kept as the base that the band toggles
        // against; otherwise the band starts from nothing.
        if (command)
            selectionSnapshot = selection;
        else
        {
            selectionSnapshot.clear();
            if (!hover.valid() || !selection.empty())
                clearSelection();
        }
        // Remembering the first cell lets bandDrag() skip movements that stay inside it.
        bandCell = hitTest(e.x, e.y);
    }
    // Publishes only if the press itself edited something: a drawn, split or glued note sets
    // modified, and a removed one sets pressDeleted.
    if (modified || pressDeleted)
        publish();
    repaint();
    sendChangeMessage();
}

void NXRiffMapV2::pressOnNote(const juce::MouseEvent& e, NXRiffNote& note)
{
    const int n = stringCount();
    // The same 11 pixels as in refreshHover() decide which end a length drag moves.
    pointerAtLeftEdge = e.x <= stepWidth * note.begin + 11;
    const Key key = keyOf(note);
    const bool wasSelected = selection.count(key) > 0;
    // With the command key a press toggles the note, but the select tool does not remove the last
    // one. Without it, pressing one note of a larger selection keeps the whole group so that it
    // can be dragged together.
    if (command)
    {
        if (!wasSelected)
            selection.insert(key);
        else if (currentTool == selectTool && selection.size() > 1)
            selection.erase(key);
    }
    else if (!wasSelected || selection.size() == 1)
    {
        clearSelection();
        selection.insert(key);
    }
    pressed = key;
    hasPressed = true;
    // The state at the press is kept for the whole gesture: moves are measured from it, and the
    // drags compare with it to tell when a note is back where it started.
    pressCopy = note;
    if (note.row < n)
        rowValues[static_cast<size_t>(note.row)] = note.fret;
    // These three tools act on the press, not on the release. They can remove or rewrite notes, so
    // the reference passed in must not be used after them; the code below finds the note again by
    // its key.
    if (currentTool == eraseTool)
        deleteSelectedNotes(false);
    else if (currentTool == splitTool)
        split();
    else if (currentTool == glueTool)
        glue();
    if (find(pressed) == nullptr)
    {
        // The press removed its own note: the rest of the gesture has nothing to work on.
        hasPressed = false;
        pressDeleted = true;
        return;
    }
    if (currentTool == selectTool || currentTool == moveTool)
        noteFeedBack(find(pressed));
}

void NXRiffMapV2::split()
{
    // Cuts each selected note that spans the hover column. A note over steps 4 to 9 cut at column
    // 7 becomes 4 to 6 and 7 to 9, as end is the last step covered. A note that begins at the
    // column is left whole.
    const int c = hover.column;
    EditScope scope(*this);
    auto cut = [&](const Key& key) -> bool
    {
        NXRiffNote* note = find(key);
        if (note == nullptr || !(note->begin < c && c <= note->end))
            return false;
        // The note is copied before anything changes, because adding the right part can make the
        // pointer stale. The left part is shortened first so that column c is free for addNote();
        // the right part then takes over every attribute and keeps the old end.
        const NXRiffNote whole = *note;
        note->end = c - 1;
        if (NXRiffNote* right = riffer->addNote(c, whole.row, whole.fret, whole.velocity, false))
        {
            *right = whole;
            right->begin = c;
        }
        return true;
    };
    std::set<Key> result;
    // The loop runs over a copy and collects the new selection separately: the right halves, plus
    // the notes that the column did not cut.
    for (const Key& key : std::set<Key>(selection))
    {
        const NXRiffNote* before = find(key);
        if (before == nullptr)
            continue;
        const NXRiffNote note = *before;
        if (!cut(key))
        {
            result.insert(key);
            continue;
        }
        result.insert({ c, key.row });
        if (key.row != chordRow)
            continue;
        // Cutting a chord entry also cuts the string notes that sound on its first step, where
        // they span the column, so the new right part of the chord has notes beneath it.
        for (int r = 0; r < stringCount(); ++r)
            if (const NXRiffNote* string = work.noteCovering(r, note.begin))
            {
                const Key stringKey = keyOf(*string);
                if (cut(stringKey) && result.erase(stringKey) > 0)
                    result.insert({ c, r });
            }
    }
    selection = result;
    modified = true;
}

// Joins notes along each string; the FX and chord rows are left alone. The keys of a string are
// taken out of the selection as it is handled, so the joined notes end up unselected. A pressed
// note that is swallowed by an earlier one is noticed in pressOnNote(), which then ends the
// gesture.
void NXRiffMapV2::glue()
{
    const int T = totalSteps();
    EditScope scope(*this);
    for (int r = 0; r < stringCount(); ++r)
    {
        std::vector<Key> taken;
        for (auto it = selection.begin(); it != selection.end();)
            if (it->row == r)
            {
                taken.push_back(*it);
                it = selection.erase(it);
            }
            else
                ++it;
        if (taken.size() == 1)
        {
            NXRiffNote* note = find(taken.front());
            if (note == nullptr)
                continue;
            // A single selected note is joined with the next one on its string, and the gap
            // between them is filled: 2 to 3 followed by 6 to 8 becomes 2 to 8. If nothing
            // follows, the note stays as it is.
            for (int j = note->end; j + 1 < T; ++j)
                if (const NXRiffNote* next = work.noteCovering(r, j + 1); next != nullptr && next->end > j)
                {
                    // The end is read before the removal, which takes away the note that next
                    // points to. The first note is looked up again for the same reason.
                    const int newEnd = next->end;
                    riffer->removeNote(j + 1, r, false);
                    if (NXRiffNote* glued = find(taken.front()))
                        glued->end = newEnd;
                    break;
                }
        }
        else if (taken.size() > 1)
        {
            // Several selected notes become one that starts with the first and ends with the
            // latest end: 0 to 1, 4 to 5 and 8 to 11 give 0 to 11. The key set delivers the notes
            // of one string in order of their start.
            int lastEnd = 0;
            for (const Key& k : taken)
                if (const NXRiffNote* note = find(k))
                    lastEnd = std::max(lastEnd, static_cast<int>(note->end));
            for (size_t i = 1; i < taken.size(); ++i)
                riffer->removeNote(taken[i].begin, r, false);
            if (NXRiffNote* kept = find(taken.front()))
                kept->end = lastEnd;
        }
    }
    modified = true;
}

// Shared by mouseUp() and mouseExit(), so it must also do no harm when nothing is pressed. The
// edit flags are cleared once handled, and a second call therefore records no second modification.
void NXRiffMapV2::releaseSteps(bool commandHeld)
{
    if (hasPressed)
    {
        // The audition ends before hasPressed is cleared, because releaseAudition() still needs
        // the pressed key to choose between an FX note-off and a general release.
        if (list == nullptr || list->isOn(QOMParamId::riffFeedback))
            releaseAudition();
        dragCopies.clear();
        hasPressed = false;
    }
    else
    {
        band = {};
        if (!commandHeld)
            selectionSnapshot.clear();
    }
    if (const NXRiffNote* first = firstSelectedNote())
        riffer->startStep = first->begin;
    updatePopupMenu();
    // A note placed by the gesture is an edit even when a drag brought the pointer back.
    if (modified || addedInGesture)
    {
        // One riffModified() call covers the whole gesture, however many drag steps it had. It
        // runs on the working copy, which is published afterwards.
        EditScope scope(*this);
        riffer->riffModified();
        modified = false;
        addedInGesture = false;
        publish();
    }
}

void NXRiffMapV2::releaseAudition()
{
    // An FX key sounds until its own note-off; any other audition ends with a fast release.
    const NXRiffNote* note = find(pressed);
    if (note == nullptr || note->kind != NXRiffNote::FxNote)
    {
        noteFeedBackOff(nullptr);
        return;
    }
    NXMidiEvent off;
    off.size = 3;
    off.status = 0x80;
    // The key is masked and the velocity clamped to seven bits, the range of a MIDI data byte.
    off.data1 = static_cast<uint8_t>(riffer->getFxNote(note->articulation) & 127);
    off.data2 = static_cast<uint8_t>(juce::jlimit(0, 127, note->velocity));
    off.position = -1;
    if (controller != nullptr)
        controller->queueMidi(off);
}

void NXRiffMapV2::mouseUp(const juce::MouseEvent& e)
{
    // The release comes first: it clears hasPressed, without which refreshHover() would keep the
    // old cell.
    releaseSteps(e.mods.isCommandDown());
    pressDeleted = false;
    refreshHover(e.x, e.y);
}

void NXRiffMapV2::mouseExit(const juce::MouseEvent& e)
{
    releaseSteps(e.mods.isCommandDown());
    refreshHover(e.x, e.y);
    // The hover is cleared after refreshHover(), which may have set it again from the last pointer
    // position.
    hover = {};
    hasHovered = false;
    repaint();
}

void NXRiffMapV2::showMenu()
{
    updatePopupMenu();
    NXPrompter::get().showMenu(fullMenu, this,
                               NXPrompter::whileAlive(this,
                                                      [this](int result)
                                                      {
                                                          // Values from 100 up are tools, so 106 chooses tool
                                                          // 6. Smaller ones are edit operations, and 0 is what
                                                          // JUCE returns when the menu is dismissed.
                                                          if (result >= 100)
                                                          {
                                                              chosenTool = result % 100;
                                                              checkEditToolState();
                                                          }
                                                          else if (result > -100 && result != 0)
                                                              editOperation(result);
                                                      }));
}

// ---- drags

void NXRiffMapV2::mouseDrag(const juce::MouseEvent& e)
{
    // Nothing is left to drag when the press removed its own note, or when the sync has just
    // replaced the notes and with them all the gesture state.
    if (pressDeleted || syncWithRiffer())
        return;
    // Tiny events without real movement do not start a drag. Once it has started, coming back to
    // the press point is handled like any other position, so the note can return to its place.
    if (!dragging && e.getPosition() == pressPosition)
        return;
    dragging = true;
    if (hasPressed)
    {
        // Set on suspicion; the branches below clear it again when the note is back at its
        // original value, place or length, so a drag that ends where it began records no edit.
        modified = true;
        const bool valueTool = currentTool == drawTool || (currentTool == selectTool && pointerInMiddle);
        if (valueTool)
        {
            // Dragging up raises the value by one for every 20 pixels, or every 4 with Ctrl. lastY
            // moves only when a step was made, so slow movement adds up: pressed at 200, the
            // pointer gives 0 at 185 and 1 at 178.
            const int dy = (lastY - e.y) / (ctrl ? 4 : 20);
            if (e.y == pressPosition.y)
                modified = false;
            if (dy != 0)
            {
                valueDrag(dy);
                lastY = e.y;
            }
            else if (currentTool != drawTool)
            {
                publish();
                return;
            }
            sendChangeMessage();
        }
        if (currentTool == moveTool || currentTool == copyMoveTool)
            moveDrag(e.x, e.y);
        if (currentTool == drawTool || currentTool == lengthDragTool)
            lengthDrag(e.x);
    }
    else if (currentTool != drawTool)
        bandDrag(e.x, e.y);
    if (viewport != nullptr)
    {
        // The height passed is the middle of the viewport, so only the left and right edges, 40
        // pixels wide, make it scroll.
        const auto inViewport = e.getEventRelativeTo(viewport).getPosition();
        viewport->autoScroll(inViewport.x, viewport->getHeight() / 2, 40, 30);
    }
    publish();
    repaint();
}

void NXRiffMapV2::valueDrag(int dy)
{
    const NXRiffNote* first = firstSelectedNote();
    if (first == nullptr)
        return;
    // Works on a copy because setAttribute() rewrites the notes. It passes the first note's wanted
    // value: from fret 5 with a step of 1 that is 6, and setAttribute() then moves each selected
    // note by the same 1.
    const NXRiffNote f = *first;
    if (f.kind == NXRiffNote::StringNote)
    {
        // The note-off carries the fret, so it has to be sent before the fret changes; afterwards
        // it would name a note that was not started.
        noteFeedBackOff(find(pressed));
        setAttribute(fretAttr, f.fret + dy, false);
    }
    else if (f.kind == NXRiffNote::FxNote)
        setAttribute(articulationAttr, f.articulation + dy, false);
    else
        setAttribute(chordRootAttr, f.chordRoot + dy, false);
    noteFeedBack(firstSelectedNote());
}

void NXRiffMapV2::moveDrag(int x, int y)
{
    const int T = totalSteps(), n = stringCount();
    const Cell at = hitTest(x, y);
    // Each cell is handled once: hover holds the cell of the last completed move, and further
    // movement inside it is ignored. Points past the last step are refused here because hitTest()
    // would clamp them.
    if (x >= stepWidth * T || at == hover)
        return;
    // The notes are copied on the first move only, and each later step places them anew from these
    // copies. Frets folded by an octave and lengths cut by a neighbour thus recover when the
    // pointer goes on.
    if (dragCopies.empty())
    {
        enlargeSelectedNotesWithChordNotes();
        for (const NXRiffNote* note : selectedNotes())
            dragCopies.push_back(*note);
        // Emptying the selection keeps the originals in place, since the removal below takes only
        // selected notes. From the second step on, the selection holds the copies placed before,
        // and those are replaced.
        if (currentTool == copyMoveTool)
            clearSelection();
    }
    const int dc = at.column - pressCopy.begin;
    int dr = 0;
    if (pressCopy.kind == NXRiffNote::StringNote)
        dr = (at.row == chordRow ? 0 : at.row) - pressCopy.row;
    auto landingRow = [&](const NXRiffNote& copy)
    { return copy.kind == NXRiffNote::StringNote ? copy.row + dr : copy.row; };
    // Reduces the row shift until every string note lands on a string, so the group keeps its
    // shape. With six strings, notes on rows 1 and 4 and a shift of 2, row 6 is out of range and
    // the shift becomes 5 - 4 = 1. Setting i to the largest value makes the loop's increment wrap
    // to 0, which checks all the copies again.
    for (size_t i = 0; i < dragCopies.size(); ++i)
    {
        const NXRiffNote& copy = dragCopies[i];
        if (copy.kind != NXRiffNote::StringNote)
            continue;
        const int land = landingRow(copy);
        if (land < 0 || land > n - 1)
        {
            dr = juce::jlimit(0, n - 1, land) - copy.row;
            i = static_cast<size_t>(-1); // check again from the first copy
        }
    }
    // All landing places are checked before anything is changed: one start outside the riff or on
    // an unselected note refuses the whole step. Since hover is not updated then, the next event
    // tries again.
    for (const NXRiffNote& copy : dragCopies)
    {
        const int s = copy.begin + dc;
        if (s < 0 || s > T - 1)
            return;
        if (const NXRiffNote* other = work.noteCovering(landingRow(copy), s); other != nullptr && !isSelected(*other))
            return;
    }
    const NXRiffNote* pressedNow = find(pressed);
    const NXRiffNote before = pressedNow != nullptr ? *pressedNow : pressCopy;
    EditScope scope(*this);
    // All moved notes are taken away before the first is placed, so that they cannot get in each
    // other's way.
    for (const Key& key : std::set<Key>(selection))
        if (find(key) != nullptr)
            riffer->removeNote(key.begin, key.row, false);
    selection.clear();
    bool pressedFound = false;
    for (const NXRiffNote& copy : dragCopies)
    {
        const int row = landingRow(copy), s = copy.begin + dc;
        NXRiffNote placed = copy;
        placed.row = row;
        placed.begin = placed.end = s;
        if (copy.kind == NXRiffNote::StringNote && row != copy.row)
        {
            // A note that changes string keeps its pitch: fret 3 on an open string of 40 is pitch
            // 43. On an open string of 45 that would be fret -2, and the note goes up an octave to
            // fret 10. Moving the other way, fret 20 on 45 would be 25 on 40; there the highest
            // fret of the same pitch class within 21 is taken, 13.
            const int pitch = riffer->openStrings[copy.row] + copy.fret;
            int fret = pitch - riffer->openStrings[row];
            if (fret < 0 || fret > 21)
            {
                const int first = ((fret % 12) + 12) % 12;
                fret = dr > 0 ? first : first + 12 * ((21 - first) / 12);
            }
            placed.fret = fret;
        }
        NXRiffNote* added = riffer->addNote(s, row, placed.fret, placed.velocity, false);
        if (added == nullptr)
            continue;
        *added = placed;
        // The note is placed one step long and then grown towards its old length, stopping at the
        // end of the riff or before a note in its way.
        while (added->length() < copy.length() && added->end + 1 < T)
        {
            const int next = added->end + 1;
            const NXRiffNote* blocker = nullptr;
            for (const auto& other : work.rows[static_cast<size_t>(row)])
                if (&other != added && other.begin <= next && other.end > added->end)
                {
                    blocker = &other;
                    break;
                }
            if (blocker != nullptr && currentTool == moveTool)
            {
                const bool original =
                    std::any_of(dragCopies.begin(), dragCopies.end(),
                                [&](const NXRiffNote& c) {
                                    return c.begin == blocker->begin && c.end == blocker->end && c.row == blocker->row;
                                });
                if (original)
                    blocker = nullptr;
            }
            if (blocker != nullptr)
                break;
            added->end = next;
        }
        selection.insert(keyOf(*added));
        // The pressed key follows the copy that equals the note as it was pressed, so the
        // following drag steps and the release find it at its new place.
        if (!pressedFound && copy.begin == pressCopy.begin && copy.end == pressCopy.end && copy.row == pressCopy.row)
        {
            pressedFound = true;
            pressed = keyOf(*added);
        }
    }
    if (const NXRiffNote* now = find(pressed))
    {
        // Moving along a string stays silent. Only a change of string ends the old sound, using
        // the copy made before the removal, and starts the new one.
        if (now->row != before.row)
        {
            noteFeedBackOff(&before);
            noteFeedBack(now);
        }
        if (now->begin == pressCopy.begin && now->row == pressCopy.row)
            modified = false;
    }
    hover = at;
    sendChangeMessage();
}

void NXRiffMapV2::lengthDrag(int x)
{
    NXRiffNote* p = find(pressed);
    if (p == nullptr)
        return;
    // With Ctrl, a string note changes its duration percentage instead of its steps: 10 pixels to
    // the right in one event add 5. The value starts from the first selected note, and
    // setAttribute() shifts the others by the same amount.
    if (ctrl && p->kind == NXRiffNote::StringNote)
    {
        if (const NXRiffNote* first = firstSelectedNote())
            setAttribute(durationAttr, first->durationPercentage + (x - lastX) / 2, false);
        lastX = x;
        sendChangeMessage();
        return;
    }
    const int T = totalSteps();
    if (x < -33)
        return;
    const int c = x / stepWidth;
    if (c >= T)
        return;
    // Tells whether another note in the same row touches the steps from `from` to `to`, both
    // included.
    auto coveredByOther = [&](const NXRiffNote& note, int from, int to)
    {
        for (const auto& other : work.rows[static_cast<size_t>(note.row)])
            if (&other != &note && other.begin <= to && other.end >= from)
                return true;
        return false;
    };
    // Moves all selected starts by the same distance, or none. With the pressed note on 4 to 7 and
    // the pointer in column 2, the shift is -2, and a selected note on 10 to 12 becomes 8 to 12. A
    // start may not pass its own end, go below zero or run into another note.
    if (pointerAtLeftEdge && c <= p->end)
    {
        const int d = c - p->begin;
        enlargeSelectedNotesWithChordNotes();
        for (const NXRiffNote* note : selectedNotes())
            if (note->begin + d > note->end || note->begin + d < 0 ||
                coveredByOther(*note, note->begin + d, note->end - 1))
                return;
        // The start step is part of the key, so the selection and the pressed key have to be
        // rebuilt with the notes, or they would point at nothing.
        std::set<Key> moved;
        for (const Key& key : selection)
            if (NXRiffNote* note = find(key))
            {
                note->begin += d;
                moved.insert(keyOf(*note));
            }
        selection = moved;
        pressed.begin += d;
        if (const NXRiffNote* now = find(pressed); now != nullptr && now->begin == pressCopy.begin)
            modified = false;
    }
    else if (!pointerAtLeftEdge && c >= p->begin)
    {
        // The right end works alike: each selected end moves by the same distance, must not go
        // before its start or past the last step, and must not reach into another note. Keys stay
        // valid here because the end is not part of them.
        const int d = c - p->end;
        enlargeSelectedNotesWithChordNotes();
        bool refused = false;
        for (const NXRiffNote* note : selectedNotes())
            if (note->end + d < note->begin || note->end + d > T - 1 ||
                (note->end + d > note->begin && coveredByOther(*note, note->begin + 1, note->end + d)))
                refused = true;
        p = find(pressed);
        if (refused)
        {
            // When the group as a whole refuses to shrink, for example because a string note is
            // already too short, a pressed chord entry can still be shortened by itself.
            if (d < 0 && p->kind == NXRiffNote::ChordEntry && p->end + d >= p->begin)
                p->end += d;
            return;
        }
        for (const Key& key : selection)
            if (NXRiffNote* note = find(key))
                note->end += d;
        if (currentTool == lengthDragTool && p->end == pressCopy.end)
            modified = false;
    }
}

void NXRiffMapV2::bandDrag(int x, int y)
{
    // The rectangle is just for painting and is clipped to the grid. It is updated on each event,
    // while the selection below is worked out again only when the pointer enters another cell.
    band = juce::Rectangle<int>(pressPosition, { x, y })
               .getIntersection({ 0, 0, std::max(0, getWidth()), std::max(0, getHeight()) });
    const Cell from = hitTest(pressPosition.x, pressPosition.y), to = hitTest(x, y);
    if (to == bandCell)
        return;
    bandCell = to;
    const int n = stringCount();
    std::vector<int> rows;
    const bool fx = from.row == fxRow || to.row == fxRow, chord = from.row == chordRow || to.row == chordRow;
    if (fx || chord)
    {
        // On screen the FX and chord rows lie below string 0. A band from string 3 down to the
        // chord row therefore takes strings 0 to 3, the FX row and the chord row.
        const bool fromString = from.row < n, toString = to.row < n;
        if (fromString || toString)
            for (int r = 0; r <= (fromString ? from.row : to.row); ++r)
                rows.push_back(r);
        if (fx || chord)
            rows.push_back(fxRow);
        if (chord)
            rows.push_back(chordRow);
    }
    else
        for (int r = std::min(from.row, to.row); r <= std::max(from.row, to.row); ++r)
            rows.push_back(r);
    // Each pass starts from the snapshot and toggles what the band covers. Notes that the band
    // leaves again thus return to their former state, and already selected ones under it are
    // deselected.
    selection = selectionSnapshot;
    const int c0 = std::min(from.column, to.column), c1 = std::max(from.column, to.column);
    for (const int r : rows)
        for (int c = c0; c <= c1;)
        {
            const NXRiffNote* note = work.noteCovering(r, c);
            if (note == nullptr)
            {
                ++c;
                continue;
            }
            const Key key = keyOf(*note);
            if (selection.erase(key) == 0)
                selection.insert(key);
            // Jumps past the note just handled; stepping one column at a time would toggle a long
            // note once per step.
            c = note->end + 1;
        }
    sendChangeMessage();
}

// ---- edit operations

void NXRiffMapV2::updatePopupMenu()
{
    // Builds the menus from the selection, clipboard, hover and tool of the moment, so it is run
    // again when these may have changed. Undo and redo stay enabled, and editOperation() sounds
    // the alert when there is nothing to undo or redo.
    const int n = stringCount();
    const juce::String noun = !hover.valid()          ? " "
                              : hover.row == fxRow    ? "FX "
                              : hover.row == chordRow ? "Strum "
                                                      : "Notes ";
    const juce::String c(cmdName), d(deleteName);
    const bool any = !selection.empty();
    juce::PopupMenu menu;
    menu.setLookAndFeel(&NXLookAndFeelV1::getDefault());
    menu.addItem(undoOp, "Undo " + c + "Z)", true);
    menu.addItem(redoOp, "Redo " + c + "Shift + Z)", true);
    menu.addSeparator();
    menu.addItem(cutOp, "Cut " + c + "X)", any);
    menu.addItem(copyOp, "Copy " + c + "C)", any);
    menu.addItem(duplicateOp, "Duplicate " + c + "D)", any);
    menu.addItem(pasteOp, "Paste " + c + "V)", !clipboard.empty());
    menu.addItem(deleteOp, "Delete (" + d, any);
    menu.addItem(clearAllOp, "Clear All " + c + d, true);
    menu.addSeparator();
    menu.addItem(selectAllOp, "Select All " + noun + c + "A)", true);
    // The copy taken here has just the edit operations; fullMenu goes on to add the tools, with
    // ids from 100 so that showMenu() can tell them apart.
    editMenu = menu;
    menu.addSeparator();
    for (const int tool : { selectTool, moveTool, drawTool, eraseTool, splitTool, glueTool })
        menu.addItem(100 + tool, editToolItems_[static_cast<size_t>(tool)], true, tool == currentTool);
    fullMenu = menu;
    juce::ignoreUnused(n);
}

void NXRiffMapV2::editOperation(int operation)
{
    syncWithRiffer();
    // One scope serves all the cases, including undo and redo, which thereby act on the working
    // copy. The methods called below may open their own, since scopes nest.
    EditScope scope(*this);
    switch (operation)
    {
    case undoOp:
    case redoOp:
        if (!(operation == undoOp ? riffer->undo() : riffer->redo()))
        {
            alert();
            break;
        }
        publish();
        // The copy replaced every note: what the selection named may be gone.
        forgetNotes();
        break;
    case cutOp:
    case copyOp:
    case duplicateOp:
        // Selected chord entries bring their string notes along, so a pasted chord has its notes.
        // The clipboard holds copies of the notes, not keys, and so outlives deletions and undo;
        // an empty selection leaves it empty.
        enlargeSelectedNotesWithChordNotes();
        clipboard.clear();
        for (const NXRiffNote* note : selectedNotes())
            clipboard.push_back(*note);
        if (operation == cutOp)
            deleteSelectedNotes(false);
        else if (operation == duplicateOp)
            paste(true);
        break;
    case pasteOp:
        paste(false);
        break;
    case deleteOp:
        deleteSelectedNotes(false);
        break;
    case clearAllOp:
        if (work.clear())
            clearSelection();
        riffer->riffModified();
        break;
    case selectAllOp:
        selectAll(0);
        break;
    case legatoOp:
        legato();
        riffer->riffModified();
        break;
    case restrictOp:
        restrict();
        riffer->riffModified();
        break;
    default:
        break;
    }
    publish();
    repaint();
}

// With withoutSnapshot true, riffModified() is skipped and recording the edit is left to the
// caller. The selection is emptied in either case, and onNotesReplaced tells the listener that
// notes are gone.
void NXRiffMapV2::deleteSelectedNotes(bool withoutSnapshot)
{
    syncWithRiffer();
    const int n = stringCount();
    EditScope scope(*this);
    for (const Key& key : std::set<Key>(selection))
    {
        if (find(key) == nullptr)
            continue;
        riffer->removeNote(key.begin, key.row, false);
        // Removing a string note changes the chord that covers it, so the entry is brought up to
        // date from the strings. If the entry was itself deleted earlier in the loop, nothing is
        // found here.
        if (key.row < n)
            if (NXRiffNote* entry = work.noteCovering(chordRow, key.begin))
                riffer->setChord(*entry, false);
    }
    clearSelection();
    if (!withoutSnapshot)
        riffer->riffModified();
    publish();
    if (onNotesReplaced)
        onNotesReplaced();
}

void NXRiffMapV2::selectAll(int)
{
    syncWithRiffer();
    selection.clear();
    for (const int r : { 0, 1, 2, 3, 4, 5, fxRow, chordRow })
        if (r >= stringCount() && r < fxRow)
            continue;
        else
            for (const auto& note : work.rows[static_cast<size_t>(r)])
                selection.insert(keyOf(note));
}

void NXRiffMapV2::enlargeSelectedNotesWithChordNotes()
{
    // Only string notes that begin on the same step as a selected chord entry are added, not ones
    // still sounding from before. They are collected first so that the set does not grow while it
    // is being walked.
    std::vector<Key> added;
    for (const Key& key : selection)
        if (key.row == chordRow)
            for (int r = 0; r < stringCount(); ++r)
                if (const NXRiffNote* note = work.noteCovering(r, key.begin);
                    note != nullptr && note->begin == key.begin)
                    added.push_back(keyOf(*note));
    selection.insert(added.begin(), added.end());
}

void NXRiffMapV2::paste(bool duplicate)
{
    if (clipboard.empty())
        return;
    clearSelection();
    const int T = totalSteps();
    // The earliest note is the anchor: it lands on the target step and the others keep their
    // distance from it. Duplicating notes on 4 to 5 and 8 to 11 gives target 12 and a shift of 8,
    // so the copies lie on 12 to 13 and 16 to 19. A plain paste uses the column under the pointer.
    const NXRiffNote* anchor = &clipboard.front();
    int lastEnd = clipboard.front().end;
    for (const auto& note : clipboard)
    {
        if (note.begin < anchor->begin)
            anchor = &note;
        lastEnd = std::max(lastEnd, static_cast<int>(note.end));
    }
    const int a = anchor->begin, r = anchor->row;
    const int target = duplicate ? lastEnd + 1 : hover.column;
    // Pasting onto the anchor's own place while a note is still there would change nothing useful,
    // so it ends here without an alert.
    if (target == a && work.noteCovering(r, a) != nullptr)
        return;
    const int shiftBy = target - a;
    // Checked for all notes before the first is placed, so a paste that does not fit leaves the
    // riff as it was. Only the starts count; ends that would pass the last step are shortened
    // later.
    for (const auto& note : clipboard)
        if (note.begin + shiftBy < 0 || note.begin + shiftBy > T - 1)
        {
            alert();
            return;
        }
    EditScope scope(*this);
    for (const auto& c : clipboard)
    {
        const int w = c.begin + shiftBy;
        NXRiffNote* placed = nullptr;
        if (NXRiffNote* e = work.noteCovering(c.row, w))
        {
            // Landing inside an existing note cuts that note off before the pasted one; landing on
            // its first step overwrites it. The pasted note must not pass the former end, which
            // keeps it clear of the next note: 3 steps pasted at 5 into a note on 2 to 9 leave 2
            // to 4 and 5 to 7.
            const int formerEnd = e->end;
            if (e->begin < w)
            {
                e->end = w - 1;
                placed = riffer->addNote(w, c.row, 0, 0, false);
            }
            else
                placed = e;
            if (placed == nullptr)
                continue;
            *placed = c;
            // The assignment above also copied the old position, so begin and end are set again. A
            // chord entry without a root, -1, has its chord worked out from the strings.
            placed->begin = w;
            placed->end = std::min(formerEnd, w + c.end - c.begin);
            if (placed->kind == NXRiffNote::ChordEntry && placed->chordRoot == -1)
                riffer->setChord(*placed, false);
        }
        else
        {
            placed = riffer->addNote(w, c.row, 0, 0, false);
            if (placed == nullptr)
                continue;
            *placed = c;
            placed->begin = placed->end = w;
            // On free steps the note grows from one step up to its copied length, and stops before
            // the next note in its row or at the end of the riff.
            while (placed->length() < c.length() && placed->end + 1 < T)
            {
                const int next = placed->end + 1;
                const bool blocked = std::any_of(
                    work.rows[static_cast<size_t>(c.row)].begin(), work.rows[static_cast<size_t>(c.row)].end(),
                    [&](const NXRiffNote& o) { return &o != placed && o.begin <= next && o.end > placed->end; });
                if (blocked)
                    break;
                placed->end = next;
            }
        }
        selection.insert({ w, c.row });
    }
    // Every paste that placed notes is an edit, also onto the clipboard's own columns.
    riffer->riffModified();
}

void NXRiffMapV2::legato()
{
    const int T = totalSteps(), M = std::max(1, static_cast<int>(riffer->stepsPerMeasure));
    for (const Key& key : selection)
    {
        NXRiffNote* note = find(key);
        if (note == nullptr || note->end + 1 >= T)
            continue;
        // Extends the note to the step before the next one in its row. If none follows, it stops
        // at a measure end less than M steps from its start: with M = 16, a note on 2 to 3 grows
        // to 15, but to 9 if another begins at 10. The loop goes on past the measure end, so a
        // note found at 20 still moves the end to 19.
        for (int i = note->end + 1; i < T; ++i)
        {
            if (work.noteCovering(key.row, i) != nullptr)
            {
                note->end = i - 1;
                break;
            }
            if (i - note->begin < M && (i + 1) % M == 0)
                note->end = i;
        }
    }
}

void NXRiffMapV2::restrict()
{
    const int n = stringCount();
    for (const Key& key : selection)
    {
        NXRiffNote* note = find(key);
        if (note == nullptr || key.row >= n)
            continue;
        // Shortens a string note to the step before the next start on any string: a note on 0 to 7
        // ends at 3 when some string note begins at 4. FX and chord notes are skipped above.
        for (int i = note->begin; i < note->end; ++i)
        {
            bool boundary = false;
            for (int r = 0; r < n && !boundary; ++r)
                if (const NXRiffNote* other = work.noteCovering(r, i + 1); other != nullptr && other->begin == i + 1)
                    boundary = true;
            if (boundary)
            {
                note->end = i;
                break;
            }
        }
    }
}

// For the numeric attributes the value is meant for the first selected note, and the others move
// by the same difference within their limits. With velocities 80 and 100, the value 90 gives 90
// and 110. The choices, such as articulation or legato, are written as they are. The change is
// published without riffModified(); for drags, releaseSteps() makes that call.
void NXRiffMapV2::setAttribute(int code, int value, bool absolute)
{
    syncWithRiffer();
    const NXRiffNote* firstNote = firstSelectedNote();
    if (firstNote == nullptr || code < 0 || code > chordPositionAttr)
        return;
    // The first note is changed in the loop like the others, so its old values are copied before
    // the difference is taken.
    const NXRiffNote f = *firstNote;
    const int n = stringCount();
    auto relative = [&](int field) { return value - field; };
    int d = 0;
    switch (code)
    {
    case fretAttr:
        d = relative(f.fret);
        break;
    case velocityAttr:
        d = relative(f.velocity);
        break;
    case offVelocityAttr:
        d = relative(f.offVelocity);
        break;
    case vibratoRangeAttr:
        d = relative(f.vibratoPercentage);
        break;
    case durationAttr:
        d = relative(f.durationPercentage);
        break;
    case strumTimeAttr:
        d = relative(f.strumTime);
        break;
    case chordRootAttr:
        d = relative(f.chordRoot);
        break;
    default:
        break;
    }
    EditScope scope(*this);
    for (const Key& key : std::set<Key>(selection))
    {
        NXRiffNote* note = find(key);
        if (note == nullptr)
            continue;
        switch (code)
        {
        case fretAttr:
            note->fret = juce::jlimit(0, 22, note->fret + d);
            if (key.row < n)
            {
                // The new fret is remembered for the next note drawn on this string, and a chord
                // entry that begins on the same step is brought up to date.
                rowValues[static_cast<size_t>(key.row)] = note->fret;
                if (NXRiffNote* entry = work.noteCovering(chordRow, key.begin);
                    entry != nullptr && entry->begin == key.begin)
                    riffer->setChord(*entry, false);
            }
            break;
        case velocityAttr:
            // The absolute flag matters for velocity alone: it gives all selected notes the same
            // value instead of shifting them.
            note->velocity = absolute ? value : juce::jlimit(0, 127, note->velocity + d);
            break;
        case offVelocityAttr:
            note->offVelocity = juce::jlimit(0, 127, note->offVelocity + d);
            break;
        case articulationAttr:
            note->articulation = note->kind == NXRiffNote::FxNote ? juce::jlimit(0, 8, value) : value;
            break;
        case legatoAttr:
            note->legato = value;
            break;
        case vibratoRangeAttr:
            note->vibratoPercentage = juce::jlimit(1, 100, note->vibratoPercentage + d);
            break;
        case vibratoTypeAttr:
            note->vibratoType = value;
            break;
        case bendTypeAttr:
            note->setBendType(value);
            break;
        case durationAttr:
            note->durationPercentage = juce::jlimit(1, 100, note->durationPercentage + d);
            break;
        case strumDirectionAttr:
            note->strumDown = value == 0;
            break;
        case strumTimeAttr:
            note->strumTime = juce::jlimit(1, 1000, note->strumTime + d);
            break;
        default:
            // The three chord attributes apply to chord entries only, so other selected notes are
            // passed over.
            if (key.row != chordRow)
                break;
            if (code == chordRootAttr)
                note->chordRoot = juce::jlimit(0, 11, note->chordRoot + d);
            else if (code == chordTypeAttr)
                note->chordType = value;
            else
                note->chordPos = value;
            // A new root or type resets position 3 to 0, and this must happen before setChord()
            // reads the entry.
            if (code != chordPositionAttr && note->chordPos == 3)
                note->chordPos = 0;
            riffer->setChord(*note, true);
            break;
        }
        // Velocity, articulation and legato of a chord entry are handed on to the string notes
        // that begin with it. The entry is looked up again and copied, so the loop does not depend
        // on a pointer into the rows it writes.
        if (key.row == chordRow && (code == velocityAttr || code == articulationAttr || code == legatoAttr))
            if (const NXRiffNote* entry = find(key))
            {
                const NXRiffNote e = *entry;
                for (int r = 0; r < n; ++r)
                    if (NXRiffNote* s = work.noteCovering(r, e.begin); s != nullptr && s->begin == e.begin)
                    {
                        if (code == velocityAttr)
                            s->velocity = e.velocity;
                        else if (code == articulationAttr)
                            s->articulation = e.articulation;
                        else
                            s->legato = e.legato;
                    }
            }
    }
    // A chord written to the strings may have removed selected string notes.
    for (auto it = selection.begin(); it != selection.end();)
        it = find(*it) == nullptr ? selection.erase(it) : std::next(it);
    publish();
    repaint();
}

// ---- keys

bool NXRiffMapV2::keyPressed(const juce::KeyPress& key)
{
    syncWithRiffer();
    const auto m = key.getModifiers();
    const int code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(code));
    const bool cmd = m.isCommandDown();
    const bool erase = code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey;
    // The order follows the digits in the tool texts: key 3 has index 2 and picks the split tool.
    // Only the choice is set here; checkEditToolState() at the end makes it act.
    static const int toolOfKey[6] = { selectTool, moveTool, splitTool, glueTool, eraseTool, drawTool };
    int number = -1;
    if (code >= '1' && code <= '6')
        number = code - '1';
    else if (code >= juce::KeyPress::numberPad1 && code <= juce::KeyPress::numberPad6)
        number = code - juce::KeyPress::numberPad1;
    if (number >= 0)
        chosenTool = toolOfKey[number];
    else if (cmd && letter == 'Z')
    {
        editOperation(m.isShiftDown() ? redoOp : undoOp);
        sendChangeMessage();
    }
    else if (cmd && letter == 'X')
        editOperation(cutOp);
    else if (cmd && letter == 'C')
        editOperation(copyOp);
    else if (cmd && letter == 'D')
        editOperation(duplicateOp);
    else if (cmd && letter == 'V')
        editOperation(pasteOp);
    else if (cmd && erase)
        editOperation(clearAllOp);
    else if (erase && !selection.empty())
        editOperation(deleteOp);
    else if (cmd && letter == 'A')
    {
        editOperation(selectAllOp);
        sendChangeMessage();
    }
    checkEditToolState();
    // False tells JUCE that the key was not consumed, so parent components get it too, even after
    // the grid has acted on it.
    return false;
}

// ---- MIDI file drop

namespace
{
bool namesMidiFile(const juce::StringArray& files)
{
    // Only the first file counts, and only by its name. Whether it really holds MIDI data is found
    // out when importMidi() reads it.
    return !files.isEmpty() && (files[0].containsIgnoreCase(".mid") || files[0].containsIgnoreCase(".midi"));
}
} // namespace

bool NXRiffMapV2::isInterestedInFileDrag(const juce::StringArray& files)
{
    // Drops are refused during playback, and importMidi() tests this again because playback may
    // start while the file is being dragged.
    return !riffer->on && namesMidiFile(files);
}

void NXRiffMapV2::fileDragMove(const juce::StringArray&, int x, int y)
{
    const int T = totalSteps(), M = std::max(1, static_cast<int>(riffer->stepsPerMeasure));
    Cell target;
    // The column counts measures here, not steps: with 16 steps per measure, a pointer over step
    // 20 gives 1. Row 0 stands for the strings as a whole, and -1 in either field means no target.
    target.column = x >= 0 && x < stepWidth * T ? x / (stepWidth * M) : -1;
    target.row = y > 116 && hasChordTrack() ? chordRow : y < 43 ? -1 : 0;
    if (!(target == dropTarget))
    {
        dropTarget = target;
        repaint();
    }
}

void NXRiffMapV2::fileDragExit(const juce::StringArray&)
{
    dropTarget = {};
    repaint();
}

void NXRiffMapV2::filesDropped(const juce::StringArray& files, int, int)
{
    // The target is the one last found by fileDragMove(), so the drop lands on the measure that
    // was highlighted. It is copied before being cleared, and the highlight goes even if the drop
    // is refused.
    const Cell target = dropTarget;
    dropTarget = {};
    repaint();
    if (target.column < 0 || target.row < 0 || !namesMidiFile(files))
        return;
    importMidi(juce::File(files[0]), target.column, target.row == chordRow);
}

bool NXRiffMapV2::importMidi(const juce::File& file, int32_t startMeasure, bool chordTrack)
{
    if (riffer->on || !file.existsAsFile() || file.getSize() > maxMidiFileBytes)
        return false;
    // The import replaces the notes: a file that is no MIDI file must leave them as they were.
    juce::MidiFile midi;
    // The stream lives only inside this condition, so the file is closed before the conversion
    // starts.
    if (juce::FileInputStream in(file); !in.openedOk() || !midi.readFrom(in, true))
        return false;
    syncWithRiffer();
    {
        EditScope scope(*this);
        riffer->convertMidiToRiff(midi, startMeasure, chordTrack, list != nullptr ? list->position.load() : 0, false);
        // An edit like any other, also into an empty riff: marked unsaved, with its undo step.
        riffer->riffModified();
    }
    // The new notes are published before forgetNotes() tells the listeners, which may then ask the
    // riffer for them.
    publish();
    forgetNotes();
    return true;
}

// ---- audition

void NXRiffMapV2::noteFeedBack(const NXRiffNote* note)
{
    // A note is auditioned only with a controller and with the riffFeedback switch on; without a
    // parameter list the switch counts as on.
    if (note == nullptr || controller == nullptr || (list != nullptr && !list->isOn(QOMParamId::riffFeedback)))
        return;
    auto event = [](uint8_t status, int key, int velocity)
    {
        NXMidiEvent e;
        e.size = 3;
        e.status = status;
        e.channel = 0;
        e.data1 = static_cast<uint8_t>(juce::jlimit(0, 127, key));
        e.data2 = static_cast<uint8_t>(juce::jlimit(0, 127, velocity));
        e.position = -1;
        return e;
    };
    if (note->kind == NXRiffNote::FxNote)
    {
        const int k = riffer->getFxNote(note->articulation);
        // The note-off goes first so that a key still sounding from the last audition starts
        // again.
        controller->queueMidi(event(0x80, k, note->velocity));
        controller->queueMidi(event(0x90, k, note->velocity));
        return;
    }
    // The keyswitch for the articulation is pressed and let go before the note command is queued,
    // so the selection of the sound comes ahead of the note.
    const int k = riffer->getArticulationKeyswitch(note->articulation, true, false);
    controller->queueMidi(event(0x90, k, 80));
    controller->queueMidi(event(0x80, k, 80));
    NXCtrlMsg msg;
    if (note->kind == NXRiffNote::ChordEntry)
    {
        msg.type = KRLocalPluginController::chordPreviewCommand;
        msg.ext.auxValue1 = note->begin; // the controller strums the entry that begins there
    }
    else
    {
        msg.type = NXCtrlMsg::NoteOn;
        msg.ext.string = note->row;
        msg.ext.fret = note->fret;
        msg.ext.velocity = note->velocity;
    }
    controller->queueCommand(msg);
}

// With a note, just that string is released; null releases everything, which is used when the note
// can no longer be found or was a chord. Unlike noteFeedBack(), it does not look at the
// riffFeedback switch.
void NXRiffMapV2::noteFeedBackOff(const NXRiffNote* note)
{
    if (controller == nullptr)
        return;
    NXCtrlMsg msg;
    if (note != nullptr)
    {
        msg.type = NXCtrlMsg::NoteOff;
        msg.ext.string = note->row;
        msg.ext.fret = note->fret;
        msg.ext.velocity = note->offVelocity;
    }
    else
        msg.type = NXCtrlMsg::FastReleaseAll;
    controller->queueCommand(msg);
}

// ---- painting

juce::String NXRiffMapV2::chordName(const NXRiffNote& entry) const
{
    // An entry with no string note sounding on its first step shows "X" instead of a chord name.
    bool underlaid = false;
    for (int r = 0; r < stringCount() && !underlaid; ++r)
        underlaid = work.noteCovering(r, entry.begin) != nullptr;
    if (!underlaid)
        return "X";
    juce::String type(nameAt(CHORD_TYPE_NAMES, entry.chordType));
    // Shortens the type for the narrow box: "min7" becomes "m7" and "add9" becomes "(9)".
    type = type.replace("Maj", "")
               .replace("min", "m")
               .replace("add9", "(9)")
               .replace("add11", "(11)")
               .replace("add13", "(13)");
    return juce::String(nameAt(NOTE_NAMES, entry.chordRoot)) + type;
}

juce::String NXRiffMapV2::noteText(const NXRiffNote& note) const
{
    const int mode = list != nullptr ? list->riffNoteDisplayIndex : 0;
    // The row is clamped because openStrings has entries for strings only. The pitch name is a
    // lambda, so it is worked out just in the modes that show it.
    const int row = juce::jlimit(0, NXRiffer::maxStrings - 1, static_cast<int>(note.row));
    const auto pitch = [&] { return beforeParenthesis(NXUtility::getNoteName(riffer->openStrings[row] + note.fret)); };
    switch (mode)
    {
    case 0:
        return juce::String(note.fret);
    case 1:
        return pitch();
    case 2:
        // Pitch and fret together appear only on notes longer than one step; shorter ones show the
        // pitch alone.
        return note.length() > 1 ? pitch() + "," + juce::String(note.fret) : pitch();
    case 3:
        return juce::String(note.velocity);
    case 4:
        return juce::String(note.durationPercentage) + "%";
    case 5:
        return juce::String(note.offVelocity);
    default:
        return {};
    }
}

void NXRiffMapV2::drawNote(juce::Graphics& g, const NXRiffNote& note, int x, int y, int width, int row,
                           int textOffset) const
{
    const int T = totalSteps();
    const int playing = riffer->lastPlayedStep();
    // The played step is wrapped round the riff length before the note is asked whether it covers
    // it. T is tested first because of the modulo.
    const bool lit = riffer->on && T > 0 && playing >= 0 && note.covers(playing % T);
    const int v = note.velocity;
    // The colour runs from blue to red with velocity: 0 gives red 0 and blue 255, 64 gives 128 and
    // 127, 127 gives 254 and 1. The modulo keeps the parts within a byte for velocities outside
    // that range.
    const juce::Colour box = lit ? juce::Colour(NXPalette::Image::mark)
                                 : juce::Colour(static_cast<uint8_t>((2 * (v % 128)) & 0xff), uint8_t { 0x17 },
                                                static_cast<uint8_t>(255 - ((2 * v) % 256 + 256) % 256));
    const juce::Colour text = lit ? juce::Colour(NXPalette::Image::riffLitText) : juce::Colour(NXPalette::Image::mark);
    const juce::Rectangle<float> r(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width - 1), 11.0f);
    g.setColour(box);
    g.fillRoundedRectangle(r, 7.0f);
    if (isSelected(note))
    {
        g.setColour(juce::Colour(NXPalette::Image::mark));
        g.drawRoundedRectangle(r, 7.0f, 1.0f);
    }
    g.setColour(text);
    if (note.kind == NXRiffNote::FxNote)
        g.drawText(nameAt(QEFRiffer::fxAcronyms_, note.articulation), x + 4, y, 34, 12,
                   juce::Justification::centredLeft, false);
    else if (note.kind == NXRiffNote::ChordEntry)
        g.drawText(chordName(note), x + 4, y, width, 12, juce::Justification::centredLeft, false);
    else
        g.drawText(noteText(note), x + textOffset + 4, y, 34, 12, juce::Justification::centredLeft, false);
    juce::ignoreUnused(row);
}

void NXRiffMapV2::paint(juce::Graphics& g)
{
    // The sync comes before any geometry is read, so that one frame does not mix the old notes
    // with a new riff.
    syncWithRiffer();
    const int n = stringCount(), h = rowHeight(), T = totalSteps();
    const int M = std::max(1, static_cast<int>(riffer->stepsPerMeasure));
    const int lift = n < 6 ? 3 : 0;
    g.setFont(juce::Font("Helvetica", 8.5f, juce::Font::plain));

    const bool auxLines = list == nullptr || list->riffHasAuxDisplay;
    // Rounds up, so a started measure is drawn as well: 40 steps with 16 per measure give 3.
    const int measures = T > 0 ? (T + M - 1) / M : 0;
    for (int i = 0; i < measures; ++i)
    {
        const float x0 = 1088.0f * static_cast<float>(i);
        if (auxLines)
        {
            g.setColour(juce::Colour(NXPalette::Image::riffAuxLine));
            g.fillRect(x0, 11.0f, 1088.0f, 1.0f);
            g.fillRect(x0, 25.0f, 1088.0f, 1.0f);
            g.setColour(juce::Colour(NXPalette::Image::riffEffectLine));
            g.fillRect(x0, 122.0f, 1088.0f, 1.0f);
        }
        if (hasChordTrack())
        {
            g.setColour(juce::Colour(NXPalette::Image::riffChordTrack));
            g.fillRect(x0, static_cast<float>(h + 122), 1088.0f, 11.0f);
        }
        g.setColour(juce::Colour(NXPalette::Image::riffLine));
        for (int r = 0; r < n; ++r)
            g.fillRect(x0, static_cast<float>(h / 2 + h * (n - 1 - r) + 44 - lift), 1088.0f, 1.0f);
    }

    // Beat labels, ticks and measure lines.
    const bool triplet = juce::String(nameAt(TIME_SIGNATURES, riffer->timeSignature)).contains("Tri");
    // A beat has three steps in a triplet signature and four otherwise; the lower limit of 1 below
    // keeps the divisions valid for very short measures.
    const int b = triplet ? 3 : 4;
    const int beatsPerMeasure = std::max(1, M / b);
    for (int d = 0; d <= T; ++d)
    {
        if (d == T)
        {
            g.setColour(juce::Colour(NXPalette::Image::riffLine));
            g.fillRect(stepWidth * T - 1, 38, 1, 3);
        }
        else if (d % b != 0)
        {
            g.setColour(juce::Colour(NXPalette::Image::riffLine));
            g.fillRect(stepWidth * d, 34, 1, 4);
        }
        else
        {
            g.setColour(juce::Colour(NXPalette::Image::lightText));
            // Both numbers count from 1. With 16 steps per measure and 4 per beat, step 20 is beat
            // 5 of the riff and is labelled "2-2".
            const int measure = d / b / beatsPerMeasure + 1, beat = (d / b) % beatsPerMeasure + 1;
            g.drawText(juce::String(measure) + "-" + juce::String(beat), stepWidth * d, 30, 16, 12,
                       juce::Justification::topLeft, false);
        }
        if (d > 0 && d % M == 0)
        {
            g.setColour(juce::Colour(NXPalette::Image::riffLine));
            const int top = h / 2 + 44 - lift, bottom = h * (n - 1) + h / 2 + 44 - lift;
            g.fillRect(stepWidth * d - 1, top, 1, bottom - top + 1);
        }
    }

    // Per-step marks of the notes that start there: sized by the riff, however long it is.
    const size_t steps = static_cast<size_t>(std::max(T, 0));
    std::vector<int> articulation(steps, 0), legatoKind(steps, 0), bendKind(steps, 0), vibrato(steps, 0),
        strumOffset(steps, 0);
    std::vector<bool> stringStart(steps, false);
    // Notes that reach past the end of the riff are drawn only up to its last step.
    const auto widthOf = [&](const NXRiffNote& note)
    { return stepWidth * (std::min(static_cast<int>(note.end), T - 1) - note.begin + 1); };

    // The chord entries are handled before the strings: they prepare the strum offsets, and a mark
    // on a string note then replaces that of the chord on the same step.
    for (const auto& entry : work.rows[chordRow])
    {
        if (entry.begin >= T || entry.begin < 0)
            continue;
        drawNote(g, entry, stepWidth * entry.begin, h + fxTop, widthOf(entry), -1, 0);
        const auto s = static_cast<size_t>(entry.begin);
        if (entry.articulation != 0)
            articulation[s] = entry.articulation;
        if (entry.legato != 0)
            legatoKind[s] = entry.legato;
        // Shifts the note texts by a pixel per string to show the strum direction. For four
        // strings that start with the chord, a down strum gives offsets 0, 1, 2, 3 from string 0
        // on; an up strum starts at the count and gives 4, 3, 2, 1.
        if (!entry.strumDown)
            for (int r = 0; r < n; ++r)
                if (work.noteCovering(r, entry.begin) != nullptr)
                    ++strumOffset[s];
    }
    for (int r = 0; r < n; ++r)
        for (const auto& note : work.rows[static_cast<size_t>(r)])
        {
            if (note.begin >= T || note.begin < 0)
                continue;
            const auto s = static_cast<size_t>(note.begin);
            drawNote(g, note, stepWidth * note.begin, (h - 12) / 2 + (n - 1 - r) * h + stringTop - lift, widthOf(note),
                     r, strumOffset[s]);
            // Recorded so that the search for articulation runs can pass over steps on which no
            // string note begins.
            stringStart[s] = true;
            if (note.articulation != 0)
                articulation[s] = note.articulation;
            if (note.legato != 0)
                legatoKind[s] = note.legato;
            if (note.bendType != 0)
                bendKind[s] = note.bendType;
            if (note.vibratoType != 0)
                vibrato[s] = note.vibratoType;
            if (const NXRiffNote* entry = work.noteCovering(chordRow, note.begin))
                strumOffset[s] += entry->strumDown ? 1 : -1;
        }
    for (const auto& fx : work.rows[fxRow])
        if (fx.begin < T && fx.begin >= 0)
            drawNote(g, fx, stepWidth * fx.begin, fxTop, widthOf(fx), -1, 0);

    // Articulation marks: a letter badge per kind, a dashed line over a run of the same kind.
    static const char* const badge[] = { "", "N", "P", "S", "s", "Sl", "Po", "T", "A", "G", "St" };
    auto iconOf = [&](int a)
    {
        // The acronym is searched for each key in turn, with upper and lower case kept apart, and
        // the first match wins; the order of the two tables therefore matters. With no match the
        // result is 0 and no badge is drawn.
        const juce::String acr(riffer->articulationAcronym(a));
        const char* keys[] = { "NH", "PM", "SI", "STA", "Slap", "Pop", "Tap", "AH", "Sta", "SG", "Str" };
        const int icons[] = { 1, 2, 3, 4, 5, 6, 7, 8, 4, 9, 10 };
        for (int i = 0; i < 11; ++i)
            if (acr.contains(keys[i]))
                return icons[i];
        return 0;
    };
    for (int e = 0; e < T; ++e)
    {
        const int a = articulation[static_cast<size_t>(e)];
        if (a == 0)
            continue;
        if (const int icon = iconOf(a); icon > 0)
        {
            g.setColour(juce::Colour(NXPalette::accentBlue));
            g.fillRoundedRectangle(static_cast<float>(stepWidth * e), 21.0f, 10.0f, 10.0f, 2.0f);
            g.setColour(juce::Colour(NXPalette::Image::mark));
            g.setFont(7.0f);
            g.drawText(badge[icon], stepWidth * e, 21, 10, 10, juce::Justification::centred, false);
            g.setFont(juce::Font("Helvetica", 8.5f, juce::Font::plain));
        }
        // Looks for the last string start with the same articulation before one that differs. With
        // starts at 0, 4 and 8 alike and another kind at 12, the line runs from 0 to 8. The outer
        // loop then continues after 8, so the badge appears once per run.
        int i = e, runEnd = e;
        for (i = e + 1; i < T; ++i)
        {
            if (!stringStart[static_cast<size_t>(i)])
                continue;
            if (articulation[static_cast<size_t>(i)] != a)
                break;
            runEnd = i;
        }
        if (runEnd > e)
        {
            g.setColour(juce::Colour(NXPalette::Image::lightText));
            const float dashes[] = { 5.0f, 3.0f };
            g.drawDashedLine(
                { static_cast<float>(stepWidth * e + 20), 27.0f, static_cast<float>(stepWidth * runEnd + 28), 27.0f },
                dashes, 2, 1.5f);
            g.fillRect(stepWidth * runEnd + 30, 23, 1, 8);
            e = runEnd;
        }
    }
    for (int s = 0; s < T; ++s)
    {
        const auto k = static_cast<size_t>(s);
        const float x = static_cast<float>(stepWidth * s);
        if (legatoKind[k] != 0)
        {
            juce::Path arc;
            arc.startNewSubPath(x + 18.0f, 30.0f);
            arc.quadraticTo(x + 25.0f, legatoKind[k] == 2 ? 24.0f : 21.0f, x + 32.0f, 30.0f);
            g.setColour(juce::Colour(NXPalette::Image::lightText));
            g.strokePath(arc, juce::PathStrokeType(1.2f));
        }
        if (bendKind[k] != 0)
        {
            juce::Path arrow;
            // Kind 3 points down and the others up. Screen y grows downwards, so the arrow from 17
            // to 7 is the one that points up.
            const bool up = bendKind[k] != 3;
            arrow.addArrow({ x + 5.0f, up ? 17.0f : 7.0f, x + 5.0f, up ? 7.0f : 17.0f }, 1.5f, 6.0f, 4.0f);
            g.setColour(juce::Colour(NXPalette::accentBlue));
            g.fillPath(arrow);
        }
        if (vibrato[k] != 0)
        {
            juce::Path wave;
            wave.startNewSubPath(x + 17.0f, 12.0f);
            for (int i = 1; i <= 8; ++i)
                wave.lineTo(x + 17.0f + 4.0f * static_cast<float>(i), i % 2 == 1 ? 8.0f : 16.0f);
            g.setColour(juce::Colour(NXPalette::Image::lightText));
            g.strokePath(wave, juce::PathStrokeType(1.0f));
        }
    }

    // The faint box shows where a new note would go, so it appears only over an empty cell and not
    // during a press.
    if (hover.valid() && !hasPressed && work.noteCovering(hover.row, hover.column) == nullptr)
    {
        const int y = hover.row == fxRow      ? fxTop
                      : hover.row == chordRow ? h + fxTop
                                              : (n - 1 - hover.row) * h + (h - 12) / 2 + 44 - (n < 6 ? 2 : 0);
        g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<uint8_t>(0x7f)));
        g.fillRoundedRectangle(static_cast<float>(stepWidth * hover.column), static_cast<float>(y), 33.0f, 11.0f, 7.0f);
    }
    // Marks a whole measure as the drop target, either in the chord row or as one block over the
    // strings.
    if (dropTarget.column >= 0 && dropTarget.row >= 0)
    {
        g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<uint8_t>(0x33)));
        const float x = static_cast<float>(stepWidth * M * dropTarget.column);
        if (dropTarget.row == chordRow)
            g.fillRoundedRectangle(x, static_cast<float>(h + fxTop), static_cast<float>(stepWidth * M - 1), 11.0f,
                                   7.0f);
        else
            g.fillRoundedRectangle(x, 43.0f, static_cast<float>(stepWidth * M - 1), 71.0f, 7.0f);
    }
    if (currentTool == splitTool && hover.valid())
    {
        g.setColour(juce::Colour(NXPalette::Image::mark));
        g.fillRect(stepWidth * hover.column, stringTop, 1, (hasChordTrack() ? 2 * h : h) + 115 - stringTop + 1);
    }
    // The band is drawn last and translucent, so it lies over the notes while they stay visible.
    if (!band.isEmpty())
    {
        g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<uint8_t>(0x17)));
        g.fillRect(band);
        g.setColour(juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<uint8_t>(0xcc)));
        g.drawRect(band, 1);
    }
}
