#pragma once
// The strum page's small fingerboard on which the user draws the voicing of the selected chord: one
// dot per string at the fret the chord plays, a highlight and a tooltip (note, string, fret) on the
// cell under the pointer, and a click that sets or clears a string's fret, renames the chord from
// its frets and tells the page. The map edits the message thread's copy of the chord that
// selectedChord names and hands the whole edited chord on through `publish`, so the audio thread
// never plays a half-edited chord. Message thread only.

#include "music/NXChordV1.h"
#include <array>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class NXChordMap : public juce::Component, public juce::ChangeBroadcaster, public juce::SettableTooltipClient
{
public:
    struct Mark
    {
        bool visible = false;
        int x = 0;
        int y = 0;
    };

    static constexpr int numStringsOnBoard = 6;
    static constexpr int height = 78;
    static constexpr int boardTop = 13;
    static constexpr int highestFret = 24;

    /** selectedChord names the chord the page shows (never null while the map lives); publish hands
        the edited chord on; openNotes are the six open-string notes, lowest string first. */
    NXChordMap(juce::ChangeListener* listener, std::function<NXChordV1*()> selectedChord, std::function<void()> publish,
               const int* openNotes);
    ~NXChordMap() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    /** Places the six dots from the selected chord's frets and repaints. */
    void resized() override;

    /** The fret column under x, or -1 left of the board. */
    int columnAt(int x) const;
    /** The row under y (0 at the top, the highest string), or -1 outside the six rows. */
    static int rowAt(int y) noexcept;
    /** Top-left corner of a string's dot at a fret, and of the hover mark of a cell. */
    static juce::Point<int> dotPlace(int string, int fret) noexcept;
    static juce::Point<int> hoverPlace(int string, int fret) noexcept;

    Mark hoverMark;
    std::array<Mark, numStringsOnBoard> stringDots;
    juce::Image boardImage;
    int hoverString = -1;
    int hoverFret = -1;
    const int* openNotes;
    int numStrings = numStringsOnBoard;
    float stringSpacing = 12.0f;
    std::vector<int> fretEdges;

private:
    void placeDot(int string, int fret);

    std::function<NXChordV1*()> chordRef;
    std::function<void()> publishChord;
};
