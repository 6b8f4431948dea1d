#pragma once
// The riff page's note grid: one 34-pixel column per riffer step, the string rows (72 pixels
// shared), the FX line and the chord track. The user draws, selects, moves, copies, stretches,
// splits, glues and erases notes with eight tools chosen by keys, modifier keys, the page's tool
// buttons or the grid's menu; MIDI files dropped on it are imported; the note under edit sounds
// through the controller's queues.
//
// Threads: message thread only. The grid never holds the riff the audio thread plays while it
// edits or paints: it keeps its own copy of the riffer's current riff, edits that copy (through the
// riffer's editing calls, pointed at the copy) and hands every changed copy over with
// NXRiffer::publishRiff, which holds the riffer's lock only for a swap that the audio thread merely
// tries. When the riff is replaced elsewhere (a load, the dice, an undo from the page) the riffer's
// version moves on; the grid then takes a fresh copy and drops its selection, so nothing it keeps
// points at a note that is gone.
//
// Notes are kept by their row and first step (two notes of a row never share one), never by
// address: a row's vector moves its notes whenever another note is added to it.

#include "music/NXRiff.h"
#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <set>
#include <string>
#include <vector>

class NXRiffer;
class NXPluginController;
class QOMParameterList;

class NXRiffMapV2 : public juce::Component, public juce::FileDragAndDropTarget, public juce::ChangeBroadcaster
{
public:
    enum EditOperation
    {
        undoOp = 1,
        redoOp,
        cutOp,
        copyOp,
        duplicateOp,
        pasteOp,
        deleteOp,
        clearAllOp,
        selectAllOp,
        legatoOp,
        restrictOp
    };
    enum Tool
    {
        selectTool = 0,
        moveTool,
        drawTool,
        eraseTool,
        copyMoveTool,
        lengthDragTool,
        splitTool,
        glueTool
    };
    /** Attribute codes of setAttribute. */
    enum AttributeEnum
    {
        fretAttr = 0,
        velocityAttr,
        offVelocityAttr,
        articulationAttr,
        legatoAttr,
        vibratoRangeAttr,
        vibratoTypeAttr,
        bendTypeAttr,
        durationAttr,
        strumDirectionAttr,
        strumTimeAttr,
        chordRootAttr,
        chordTypeAttr,
        chordPositionAttr
    };

    static constexpr int stepWidth = 34;
    static constexpr int minimumWidth = 1088;
    static constexpr int stringTop = 45;
    static constexpr int stringArea = 72;
    static constexpr int fxTop = 117;
    /** The tools' names as the menu and the page's buttons show them. */
    static const std::array<std::string, 8> editToolItems_;

    /** A note of the grid's riff: its row and first step. Ordered by step, then row. */
    struct Key
    {
        int32_t begin = 0;
        int32_t row = 0;
        bool operator<(const Key& o) const noexcept { return begin != o.begin ? begin < o.begin : row < o.row; }
        bool operator==(const Key& o) const noexcept { return begin == o.begin && row == o.row; }
    };
    struct Cell
    {
        int column = -1;
        int row = -1;
        bool valid() const noexcept { return column >= 0 && row >= 0; }
        bool operator==(const Cell& o) const noexcept { return column == o.column && row == o.row; }
    };

    NXRiffMapV2(NXRiffer* riffer, QOMParameterList* list, juce::Viewport* viewport, NXPluginController* controller);
    ~NXRiffMapV2() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void modifierKeysChanged(const juce::ModifierKeys& modifiers) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragMove(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Geometry: pure functions of the riff's size.
    /** The grid's width for a riff of totalSteps steps. */
    static int gridWidthFor(int totalSteps) noexcept;
    /** The column and row of a point, without the hover limits. */
    Cell hitTest(int x, int y) const noexcept;
    /** The cell a pointer hovers: (-1, -1) outside the note area. */
    Cell hoverCellAt(int x, int y) const noexcept;
    /** Top of a note box of a row (string rows, 6 the FX line, 7 the chord track). */
    int noteBoxTop(int row) const noexcept;
    int rowHeight() const noexcept;
    int stringCount() const noexcept;
    int totalSteps() const noexcept;
    bool hasChordTrack() const noexcept;

    // What the page calls.
    void updatePopupMenu();
    void editOperation(int operation);
    void deleteSelectedNotes(bool withoutSnapshot);
    void selectAll(int unused);
    void enlargeSelectedNotesWithChordNotes();
    void setAttribute(int code, int value, bool absolute);
    void checkEditToolState();
    /** The tool the user chose (the page's tool buttons, the menu, keys 1 to 6). */
    void chooseTool(int tool);
    int getCurrentTool() const noexcept { return currentTool; }
    int getChosenTool() const noexcept { return chosenTool; }
    /** The page after the riff was replaced elsewhere: a fresh copy, no selection. */
    void riffChanged();
    /** The riffer stepped or stopped: the grid repaints and, with auto scroll on, brings the play
        position (the first selected note while stopped) into view. */
    void followPlayPosition();
    /** Where the view's left edge goes to follow x in a map mapWidth wide, shown viewWidth wide from
        viewX: it jumps only when x comes within 39 pixels of an edge. */
    static int followedViewX(int x, int viewX, int viewWidth, int mapWidth) noexcept;
    /** A change of the riff's own fields (tempo, measures, grid, saved mark) made on the grid's
        copy and handed over; modified: an undo step, and the riff is unsaved. The selection stays. */
    void changeRiff(const std::function<void(NXRiff&)>& change, bool modified);
    /** An undo step for edits already handed over (the page's attribute controls). */
    void markModified();
    /** Rescales the notes of the grid's copy to a new quantize level and hands them over. */
    void rescaleToQuantize(int level);
    /** Imports a MIDI file into the copy from a measure on (string rows, or the chord track) and
        hands it over; false, and nothing changed, while the riff plays or for a missing or
        oversized file. */
    bool importMidi(const juce::File& file, int32_t startMeasure, bool chordTrack);

    /** The grid's copy of the riff (what it shows and edits). */
    const NXRiff& riff() const noexcept { return work; }
    /** The selected notes in order; the first is the one the page's controls show. */
    std::vector<const NXRiffNote*> selectedNotes() const;
    const NXRiffNote* firstSelectedNote() const;
    bool isSelected(const NXRiffNote& note) const;
    /** Selects exactly these notes (the page, tests). */
    void selectNotes(const std::vector<Key>& keys);
    /** Bend curve of the first selected note: changed in the grid's copy and handed over. */
    void setBendPoints(const std::vector<NXBendPoint>& points);
    const juce::PopupMenu& getEditMenu() const noexcept { return editMenu; }
    const juce::PopupMenu& getFullMenu() const noexcept { return fullMenu; }
    Cell getHoverCell() const noexcept { return hover; }
    Cell getDropTarget() const noexcept { return dropTarget; }
    juce::Rectangle<int> getBandRectangle() const noexcept { return band; }
    int rowValue(int row) const noexcept { return rowValues[static_cast<size_t>(juce::jlimit(0, 7, row))]; }

    /** Plays the failure sound (the default look-and-feel's alert); tests count it. */
    std::function<void()> alertSound;
    /** Runs when the riff the grid showed was replaced or a note it named may be gone (undo,
        redo, delete, a load elsewhere): the page closes or re-points its bend editor. */
    std::function<void()> onNotesReplaced;
    /** MIDI files larger than this are not imported. */
    static constexpr juce::int64 maxMidiFileBytes = 1 << 20;

    // Audition through the controller's queues.
    void noteFeedBack(const NXRiffNote* note);
    void noteFeedBackOff(const NXRiffNote* note);

private:
    struct EditScope;
    NXRiffNote* find(const Key& key);
    const NXRiffNote* find(const Key& key) const;
    static Key keyOf(const NXRiffNote& note) noexcept { return { note.begin, note.row }; }
    NXRiffNote* addNoteAt(Cell cell);
    void clearSelection();
    void refreshHover(int x, int y);
    void releaseSteps(bool commandHeld);
    /** Ends the pressed note's audition. */
    void releaseAudition();
    void publish();
    /** Takes a fresh copy when the riff was replaced elsewhere; true when it did. */
    bool syncWithRiffer();
    void forgetNotes();
    void alert();
    void showMenu();
    void pressOnNote(const juce::MouseEvent& e, NXRiffNote& note);
    void split();
    void glue();
    void valueDrag(int y);
    void moveDrag(int x, int y);
    void lengthDrag(int x);
    void bandDrag(int x, int y);
    void paste(bool duplicate);
    void legato();
    void restrict();
    void drawNote(juce::Graphics& g, const NXRiffNote& note, int x, int y, int width, int row, int textOffset) const;
    juce::String noteText(const NXRiffNote& note) const;
    juce::String chordName(const NXRiffNote& entry) const;
    void makeCursors();

    NXRiffer* riffer;
    QOMParameterList* list;
    juce::Viewport* viewport;
    NXPluginController* controller;

    juce::PopupMenu editMenu;
    juce::PopupMenu fullMenu;
    int currentTool = selectTool;
    int chosenTool = selectTool;
    std::array<juce::MouseCursor, 8> toolCursors;

    NXRiff work;
    uint32_t knownVersion = 0;

    Cell hover;
    bool hasPressed = false;
    Key pressed;
    NXRiffNote pressCopy;
    std::set<Key> selection;
    std::vector<NXRiffNote> clipboard;
    std::vector<NXRiffNote> dragCopies;
    std::array<int, 8> rowValues {};
    bool alt = false, shift = false, ctrl = false, command = false;
    bool hasHovered = false;
    Key hovered;
    bool pointerInMiddle = true;
    bool pointerAtLeftEdge = true;
    int lastX = -1, lastY = -1;
    Cell dropTarget;
    juce::Point<int> pressPosition;
    Cell bandCell { 0, 0 };
    juce::Rectangle<int> band;
    std::set<Key> selectionSnapshot;
    bool modified = false;
    bool pressDeleted = false;
    /** The gesture placed a note: an edit whatever its drag did afterwards. */
    bool addedInGesture = false;
    bool dragging = false;
};
