#pragma once
// The clickable guitar neck: marks the notes the guitar logic sounds, string by string and fret by
// fret, shows the capo and the capo-logic window, and plays a note while the mouse is pressed on a
// string at a fret. Geometry, mouse handling and the capo and window marks live here; a subclass
// draws the marker of one note.
//
// The column and row tables are in the editor's coordinates (the view subtracts its own position).
// Notes travel to the audio thread through the controller's command queue, frets relative to the
// capo (the guitar logic adds the capo back). Every note-on gets exactly one note-off: on release,
// on leaving the view, on moving to another cell, and when the view is destroyed while a note is
// held. Message thread only; the capo-logic position and switch are atomics that the audio thread
// and the parameter dispatcher write.

#include "base/NXCtrlMsg.h"
#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class NXPluginController;

class NXFretBoard : public juce::Component
{
public:
    /** stringRows holds stringCount + 1 rows of fretCount y values, the top row first; the tables,
        the controller and the two values are not owned and must outlive the view. */
    NXFretBoard(int fretCount, int stringCount, const int* fretLeft, const int* fretRight, const int* const* stringRows,
                NXPluginController* controller, const std::atomic<int>* capoLogicPosition,
                const std::atomic<int>* capoLogicMode, int capoFret);
    /** Sends the note-off of a note still held. */
    ~NXFretBoard() override;

    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    /** Draws the marker of one sounding note. */
    virtual void drawNote(juce::Graphics& g, const NXCtrlExt& note) = 0;

    /** A column and string under a point of the view, or column -1 (and string -1) for none. */
    struct Cell
    {
        int fret = -1;
        int string = -1;
    };
    Cell cellAt(juce::Point<int> p) const;

    /** The capo-logic window's first and last column, both within the columns. */
    std::pair<int, int> windowColumns() const;

    void setCapoFret(int fret) { capoFret = fret; }
    int getCapoFret() const noexcept { return capoFret; }
    int getSelectedFret() const noexcept { return selectedFret; }
    int getSelectedString() const noexcept { return selectedString; }

protected:
    /** The origin the tables are measured from: the view's position, unless placed elsewhere. */
    juce::Point<int> origin() const { return getPosition(); }
    int rowY(int row, int column) const { return stringRows[static_cast<size_t>(row)][column]; }

    juce::Image windowEndImage;
    juce::Image windowLabelImage;
    juce::Image capoImage;
    int windowEndSize[2] { 8, 8 };
    int windowLabelSize[2] { 20, 20 };
    int capoSize[2] { 9, 90 };
    int selectedFret = -1;
    int selectedString = -1;
    int fretCount;
    int stringCount;
    const int* fretLeft;
    const int* fretRight;
    std::vector<const int*> stringRows;
    NXPluginController* controllerRef;
    const std::atomic<int>* capoLogicPosition;
    int capoFret;
    const std::atomic<int>* capoLogicMode;

private:
    void sendNote(int type, int string, int fret);
    void select(Cell cell);
    /** The note-off of the selection, if any, and no selection afterwards. */
    void releaseSelection();
};
