#pragma once
// A short guitar part on a step grid: six string rows (row 0 the lowest string), the FX line (row 6)
// and the chord track (row 7), each ordered by the notes' first step, with the riff's grid, tempo
// and catalogue data. A plain value: copies are deep, so undo snapshots and the audio thread's
// hand-overs never share notes with the riff being edited.
//
// Threads: the riff itself takes no lock; the riffer's lock guards the current riff (see NXRiffer).

#include "music/NXRiffNote.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct NXRiff
{
    static constexpr int rowCount = 8;
    static constexpr int fxRow = 6;
    static constexpr int chordRow = 7;
    static const std::array<const char*, 4> typeNames_;

    /** Marks the riff saved (every trailing "*" leaves the name) or unsaved (one "*" appended). */
    void setSaveState(bool isSaved);
    /** Empties all rows; true, and the riff marked unsaved, when some row held a note. */
    bool clear();
    /** Whether some row holds a note. */
    bool hasNotes() const noexcept;

    /** The first note of a row that covers a step, or null. */
    NXRiffNote* noteCovering(int row, int32_t step) noexcept;
    const NXRiffNote* noteCovering(int row, int32_t step) const noexcept;

    /** The name without the unsaved mark. */
    std::string plainName() const;

    std::string folder;
    std::string name = "Default";
    bool saved = true;
    /** Whether folder and name name the file this riff was read from or last written to; any other
        existing file there is replaced only after asking. */
    bool ownsFile = false;
    std::string author = "Norvox";
    int32_t category = 0;
    int32_t measures = 1;
    int32_t timeSignature = 2;
    int32_t quantize = 2;
    int32_t tempo = 120;
    int32_t key = 0;
    std::array<std::vector<NXRiffNote>, rowCount> rows;
    int32_t type = 0;
    int32_t rating = 0;
    std::string chord;
};
