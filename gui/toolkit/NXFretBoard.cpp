/*
 * Turns mouse presses on a guitar neck into note-on and note-off commands, and paints the window
 * marks, the capo and the sounding notes. cellAt maps a point to a column and string, select
 * remembers that cell and queues the note-on, and releaseSelection queues the matching note-off
 * and clears it. The selected cell is therefore the record of a note that still needs its
 * note-off.
 */
#include "gui/toolkit/NXFretBoard.h"
#include "base/NXPluginController.h"
#include "gui/toolkit/NXPalette.h"
#include <BinaryData.h>

namespace
{
juce::Image fretPicture(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}
} // namespace

NXFretBoard::NXFretBoard(int frets, int strings, const int* left, const int* right, const int* const* rows,
                         NXPluginController* controller, const std::atomic<int>* windowPosition,
                         const std::atomic<int>* windowMode, int capo)
    : fretCount(frets), stringCount(strings), fretLeft(left), fretRight(right), controllerRef(controller),
      capoLogicPosition(windowPosition), capoFret(capo), capoLogicMode(windowMode)
{
    // One row more than there are strings, because cellAt needs a lower edge for the last one.
    // Only the row pointers are copied, not the y values.
    stringRows.assign(rows, rows + stringCount + 1);
    windowEndImage = fretPicture(BinaryData::FretWindowEnd_png, BinaryData::FretWindowEnd_pngSize);
    windowLabelImage = fretPicture(BinaryData::FretWindowLabel_png, BinaryData::FretWindowLabel_pngSize);
    capoImage = fretPicture(BinaryData::FretCapo_png, BinaryData::FretCapo_pngSize);
    // Only the marks are drawn: the neck itself is the editor's background.
    setOpaque(false);
}

NXFretBoard::~NXFretBoard()
{
    // A host may close the editor while a fret is held; the note must not ring on without it.
    releaseSelection();
}

// Finds the column first, then the row, since the row edges are looked up per column. Each range
// includes its lower edge and excludes its upper one, so a shared border belongs to one cell. Rows
// run from the top but strings count from the bottom: with 6 strings, row 0 gives string 5 and row
// 5 gives string 0.
NXFretBoard::Cell NXFretBoard::cellAt(juce::Point<int> p) const
{
    const auto o = origin();
    const int x = p.x + o.x, y = p.y + o.y;
    for (int c = 0; c < fretCount; ++c)
    {
        if (fretLeft[c] <= x && x < fretRight[c])
        {
            for (int r = 0; r < stringCount; ++r)
                if (rowY(r, c) <= y && y < rowY(r + 1, c))
                    return { c, stringCount - 1 - r };
            return {};
        }
    }
    return {};
}

std::pair<int, int> NXFretBoard::windowColumns() const
{
    const int last = fretCount - 1;
    const int p = capoLogicPosition != nullptr ? capoLogicPosition->load(std::memory_order_relaxed) : 0;
    // A non-zero mode spans 4 columns past the position; zero, or no switch at all, spans 12.
    const int span = capoLogicMode != nullptr && capoLogicMode->load(std::memory_order_relaxed) != 0 ? 4 : 12;
    // The window may reach one column past the neck (capo 11 with the wide window): its end mark
    // then sits on the last fret.
    return { juce::jlimit(0, last, p), juce::jlimit(0, last, p + span) };
}

void NXFretBoard::sendNote(int type, int string, int fret)
{
    if (controllerRef == nullptr)
        return;
    NXCtrlMsg msg;
    msg.type = type;
    msg.ext.string = string;
    msg.ext.fret = fret;
    msg.ext.velocity = 80;
    controllerRef->queueCommand(msg);
}

void NXFretBoard::select(Cell cell)
{
    selectedFret = cell.fret;
    selectedString = cell.string;
    // The fret goes out relative to the capo: with the capo at 2, column 5 is sent as fret 3.
    sendNote(NXCtrlMsg::NoteOn, selectedString, selectedFret - capoFret);
}

void NXFretBoard::releaseSelection()
{
    // Mouse-up, mouse-exit and the destructor can follow one another; the cleared selection keeps
    // the later ones from sending a second note-off.
    if (selectedFret < 0 || selectedString < 0)
        return;
    sendNote(NXCtrlMsg::NoteOff, selectedString, selectedFret - capoFret);
    selectedFret = selectedString = -1;
}

void NXFretBoard::mouseDown(const juce::MouseEvent& e)
{
    const auto cell = cellAt(e.getPosition());
    if (cell.fret < 0 || cell.fret < capoFret)
    {
        selectedFret = selectedString = -1;
        return;
    }
    select(cell);
}

void NXFretBoard::mouseDrag(const juce::MouseEvent& e)
{
    const auto cell = cellAt(e.getPosition());
    // Staying in the same cell must not strike the note again, and dragging off the neck or behind
    // the capo leaves the held note sounding.
    if (cell.fret < 0 || cell.fret < capoFret || (cell.fret == selectedFret && cell.string == selectedString))
        return;
    // The release comes first because select overwrites the cell the note-off is built from.
    releaseSelection();
    select(cell);
}

void NXFretBoard::mouseUp(const juce::MouseEvent&)
{
    releaseSelection();
}

void NXFretBoard::mouseExit(const juce::MouseEvent&)
{
    releaseSelection();
}

void NXFretBoard::paint(juce::Graphics& g)
{
    const auto o = origin();
    const int y0 = rowY(0, 0);
    const auto [p, e] = windowColumns();

    g.drawImage(windowEndImage, fretRight[p] - 8 - 2 - o.x, y0 - 27 - o.y, windowEndSize[0], windowEndSize[1], 0, 0,
                windowEndImage.getWidth(), windowEndImage.getHeight());
    g.drawImage(windowEndImage, fretRight[e] - 8 - 2 - o.x, y0 - 27 - o.y, windowEndSize[0], windowEndSize[1], 0, 0,
                windowEndImage.getWidth(), windowEndImage.getHeight());
    // Midway between the two columns' right edges, less 16: edges at 100 and 300 give 184 before
    // the origin is subtracted.
    const int labelX = (fretRight[p] + fretRight[e] - 32) / 2 - o.x;
    g.drawImage(windowLabelImage, labelX, y0 - 33 - o.y, windowLabelSize[0], windowLabelSize[1], 0, 0,
                windowLabelImage.getWidth(), windowLabelImage.getHeight());
    // The label counts from the capo; the raw position keeps its sign even where the mark was held
    // on the neck.
    const int position = capoLogicPosition != nullptr ? capoLogicPosition->load(std::memory_order_relaxed) : 0;
    g.setColour(juce::Colour(NXPalette::Image::text));
    g.setFont(juce::Font("Helvetica", 12.0f, juce::Font::bold));
    g.drawText(juce::String(position - capoFret), labelX, y0 - 28 - o.y, 20, 12, juce::Justification::centred, false);

    if (capoFret > 0 && capoFret < fretCount)
        g.drawImage(capoImage, fretRight[capoFret] - 10 - o.x, y0 - 13 - o.y, capoSize[0], capoSize[1], 0, 0,
                    capoImage.getWidth(), capoImage.getHeight());

    if (controllerRef == nullptr)
        return;
    for (const auto& note : controllerRef->getShownNotes())
        if (note.uiNote && note.playedFret >= 0 && note.playedFret < fretCount && note.playedString >= 0 &&
            note.playedString < stringCount)
            drawNote(g, note);
}
