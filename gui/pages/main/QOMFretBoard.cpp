/*
 * Draws sounding notes on the fretboard as small pictures chosen by sample group. The constructor
 * loads the thirteen pictures, and drawNote asks markerOf for a picture number and markerPosition
 * for a place, drawing nothing when the number is 0.
 */
#include "gui/pages/main/QOMFretBoard.h"
#include <BinaryData.h>

QOMFretBoard::QOMFretBoard(int fretCount, int stringCount, const int* fretLeft, const int* fretRight,
                           const int* const* stringRows, NXPluginController* controller,
                           const std::atomic<int>* capoLogicPosition, const std::atomic<int>* capoLogicMode,
                           int capoFret)
    : NXFretBoard(fretCount, stringCount, fretLeft, fretRight, stringRows, controller, capoLogicPosition, capoLogicMode,
                  capoFret)
{
    for (int k = 0; k < markerCount; ++k)
    {
        int size = 0;
        const auto name = "FretMark" + juce::String(k + 1).paddedLeft('0', 2) + "_png";
        if (const char* data = BinaryData::getNamedResource(name.toRawUTF8(), size))
            noteMarks[static_cast<size_t>(k)] = juce::ImageCache::getFromMemory(data, size);
    }
}

int QOMFretBoard::markerOf(int group, int markerGroup)
{
    // The first group of each per-string run (string 5) and its marker; a run covers six groups.
    struct Run
    {
        int first, marker;
    };
    static constexpr Run runs[] = { { 83, 1 }, { 37, 2 }, { 13, 3 }, { 25, 4 },  { 59, 5 }, { 66, 6 },
                                    { 77, 7 }, { 53, 8 }, { 7, 9 },  { 31, 10 }, { 0, 11 }, { 19, 12 } };
    // The runs do not overlap, so their order does not matter. Group 40 lies in 37 to 42 and gives
    // 2; groups 6 and 65 fall between runs and give 0. Only the run 19 to 24 looks at markerGroup:
    // group 20 gives 13 when markerGroup is also 20, otherwise 12.
    for (const auto& run : runs)
        if (group >= run.first && group <= run.first + 5)
            return run.marker == 12 && markerGroup == group ? 13 : run.marker;
    return 0;
}

juce::Point<int> QOMFretBoard::markerPosition(int string, int fret) const
{
    const auto o = origin();
    // With six strings, string 0 gets row 6 and sits midway between rows 6 and 5; subtracting 5
    // centres the 10-pixel picture there.
    const int row = stringCount - string; // the band of string s lies between rows 5 - s and 6 - s
    return { fretRight[fret] - 11 - o.x, (rowY(row, fret) + rowY(row - 1, fret)) / 2 - 5 - o.y };
}

void QOMFretBoard::drawNote(juce::Graphics& g, const NXCtrlExt& note)
{
    const int marker = markerOf(note.group, note.markerGroup);
    if (marker == 0)
        return;
    const auto& image = noteMarks[static_cast<size_t>(marker - 1)];
    const auto at = markerPosition(note.playedString, note.playedFret);
    g.drawImage(image, at.x, at.y, 10, 10, 0, 0, image.getWidth(), image.getHeight());
}
