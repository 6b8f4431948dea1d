#pragma once
// The product's fretboard view: each sounding note is marked with the picture of its sample group
// (sustain, pop, harmonics, palm mute, slides, legato, slide guitar...). Message thread only.

#include "gui/toolkit/NXFretBoard.h"
#include <array>

class QOMFretBoard : public NXFretBoard
{
public:
    /** As the editor builds it: 23 columns, 6 strings, the column edges, the 7 row tables, the
        controller, the guitar logic's capo-logic position, the capo-logic switch and the capo. */
    QOMFretBoard(int fretCount, int stringCount, const int* fretLeft, const int* fretRight,
                 const int* const* stringRows, NXPluginController* controller,
                 const std::atomic<int>* capoLogicPosition, const std::atomic<int>* capoLogicMode, int capoFret);

    void drawNote(juce::Graphics& g, const NXCtrlExt& note) override;

    /** The marker (1 to 13) a note of a sample group shows on a string, 0 for none. */
    static int markerOf(int group, int markerGroup);
    /** Where the marker of a note on a string (0 the lowest) at a column is drawn, in view pixels. */
    juce::Point<int> markerPosition(int string, int fret) const;

    static constexpr int markerCount = 13;
    std::array<juce::Image, markerCount> noteMarks;
};
