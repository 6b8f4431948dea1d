/*
 * Turns pointer positions into string and fret cells, and a chord's frets into dots on a picture
 * of a fingerboard. Moving the pointer records the hovered cell; a click acts on that recorded
 * cell, edits the chord it gets from the callback, then publishes it and notifies the change
 * listeners. Strings count from the lowest upwards while rows count from the top down, so the
 * conversions between them flip the index. Painting just reads the marks that the mouse handlers
 * and resized have placed.
 */
#include "gui/toolkit/NXChordMap.h"
#include "gui/toolkit/NXPalette.h"
#include "music/NXUtility.h"
#include <BinaryData.h>
#include <algorithm>

namespace
{
constexpr int dotSize = 7;
constexpr int hoverWidth = 17, hoverHeight = 11;
constexpr int firstRowY = 10;
const juce::Colour dotColour = juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<juce::uint8>(230));
const juce::Colour hoverColour = juce::Colour(NXPalette::Image::mark).withAlpha(static_cast<juce::uint8>(63));

/** The fingerboard with its six strings drawn on, rows 12 px apart from the picture's top edge. */
juce::Image boardWithStrings()
{
    // The cache hands out a shared image, so the strings are drawn on a copy; drawing on the
    // cached one would alter it for its other users.
    auto board =
        juce::ImageCache::getFromMemory(BinaryData::ChordMapBoard_png, BinaryData::ChordMapBoard_pngSize).createCopy();
    if (!board.isValid())
        return board;
    juce::Graphics g(board);
    for (int row = 0; row < NXChordMap::numStringsOnBoard; ++row)
    {
        // Thicker strings lower down, as on a guitar seen from the player's side.
        const float thickness = 1.0f + 0.25f * static_cast<float>(row);
        // The picture is painted boardTop lower, hence the subtraction. Row 0 gives 10 + 3 - 13 +
        // 0.5 = 0.5 here and 13.5 in the component, the centre of a 7 px dot whose top is at 10.
        const float y = static_cast<float>(firstRowY + 3 + 12 * row - NXChordMap::boardTop) + 0.5f;
        g.setColour(juce::Colour(NXPalette::Image::chordString).withAlpha(0.85f));
        g.fillRect(juce::Rectangle<float>(16.0f, y - thickness / 2.0f, static_cast<float>(board.getWidth()) - 16.0f,
                                          thickness));
    }
    return board;
}
} // namespace

NXChordMap::NXChordMap(juce::ChangeListener* listener, std::function<NXChordV1*()> selectedChord,
                       std::function<void()> publish, const int* notes)
    : openNotes(notes), chordRef(std::move(selectedChord)), publishChord(std::move(publish))
{
    if (listener != nullptr)
        addChangeListener(listener);
    fretEdges = { 0, 20 };
    // Left edges of the columns, ascending: 0 for the open string, 20 for fret 1, then 42 to 482
    // for frets 2 to 24.
    for (int edge = 42; edge <= 482; edge += 20)
        fretEdges.push_back(edge);
    boardImage = boardWithStrings();
    // Calls resized, which places the dots at once, so chordRef has to be set by now.
    setSize(boardImage.isValid() ? boardImage.getWidth() : 503, height);
}

NXChordMap::~NXChordMap() = default;

int NXChordMap::columnAt(int x) const
{
    // Counts the edges at or left of x: 45 passes 0, 20 and 42, which gives fret 2. Right of the
    // last edge the answer stays 24.
    const auto count = std::count_if(fretEdges.begin(), fretEdges.end(), [x](int edge) { return edge <= x; });
    return static_cast<int>(count) - 1;
}

int NXChordMap::rowAt(int y) noexcept
{
    if (y < firstRowY)
        return -1;
    const int row = (y - firstRowY) / 12;
    return row < numStringsOnBoard ? row : -1;
}

// String 0 lies on row 5, so at fret 3 its dot goes to (74, 70).
juce::Point<int> NXChordMap::dotPlace(int string, int fret) noexcept
{
    const int row = numStringsOnBoard - 1 - string;
    return { fret == 0 ? 12 : 20 * fret + 14, 12 * row + firstRowY };
}

juce::Point<int> NXChordMap::hoverPlace(int string, int fret) noexcept
{
    const int row = numStringsOnBoard - 1 - string;
    return { fret == 0 ? 2 : 20 * fret + 4, 12 * row + 8 };
}

void NXChordMap::mouseMove(const juce::MouseEvent& e)
{
    const int row = rowAt(e.y);
    const int string = row < 0 ? -1 : numStringsOnBoard - 1 - row;
    const int fret = columnAt(e.x);
    if (string != hoverString || fret != hoverFret)
    {
        hoverString = string;
        hoverFret = fret;
        hoverMark.visible = string >= 0 && fret >= 0;
        if (hoverMark.visible)
        {
            const auto at = hoverPlace(string, fret);
            hoverMark.x = at.x;
            hoverMark.y = at.y;
        }
        repaint();
    }
    if (hoverString >= 0 && hoverFret >= 0 && openNotes != nullptr)
        setTooltip(juce::String(NXUtility::getNoteName(openNotes[hoverString] + hoverFret)) +
                   " String: " + juce::String(numStringsOnBoard - hoverString) + " Fret: " + juce::String(hoverFret));
}

void NXChordMap::mouseExit(const juce::MouseEvent&)
{
    hoverMark.visible = false;
    hoverString = hoverFret = -1;
    repaint();
}

// Uses the cell that the last mouseMove stored, not the event's own position.
void NXChordMap::mouseDown(const juce::MouseEvent&)
{
    if (hoverString < 0 || hoverFret < 0 || !isEnabled())
        return;
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (!parent->isEnabled())
            return;
    auto* chord = chordRef ? chordRef() : nullptr;
    if (chord == nullptr || openNotes == nullptr)
        return;
    auto& fret = chord->frets[static_cast<size_t>(hoverString)];
    // Clicking the fret already set clears the string to -1; with fret 3 set, a click on 5 moves
    // it to 5.
    fret = fret == hoverFret ? -1 : hoverFret;
    placeDot(hoverString, fret);
    repaint();
    // The chord is updated from its new frets before it is published, so the receiver gets frets
    // and chord data that agree.
    chord->updateChordFromChordmap(openNotes);
    if (publishChord)
        publishChord();
    sendChangeMessage();
}

void NXChordMap::placeDot(int string, int fret)
{
    auto& dot = stringDots[static_cast<size_t>(string)];
    // A fret of -1 hides the dot, and its old position is left unused.
    dot.visible = fret >= 0 && fret <= highestFret;
    if (dot.visible)
    {
        const auto at = dotPlace(string, fret);
        dot.x = at.x;
        dot.y = at.y;
    }
}

void NXChordMap::paint(juce::Graphics& g)
{
    if (boardImage.isValid())
        g.drawImageAt(boardImage, 0, boardTop);
    g.setColour(dotColour);
    for (const auto& dot : stringDots)
        if (dot.visible)
            g.fillEllipse(static_cast<float>(dot.x), static_cast<float>(dot.y), dotSize, dotSize);
    if (hoverMark.visible)
    {
        g.setColour(hoverColour);
        g.fillRect(hoverMark.x, hoverMark.y, hoverWidth, hoverHeight);
    }
}

void NXChordMap::resized()
{
    const auto* chord = chordRef ? chordRef() : nullptr;
    for (int s = 0; s < numStringsOnBoard; ++s)
        placeDot(s, chord != nullptr ? chord->frets[static_cast<size_t>(s)] : -1);
    repaint();
}
