#pragma once
// A chord as it is chosen, shown, stored and strummed: root and type names, the voicing and the
// fret of every string. A plain value, copied freely; every operation works on this copy only and
// none blocks. detectChord and updatePresetIndexAndFrets do not allocate, so the control module may
// call them on the audio thread; getChordNotes and updateChordFromChordmap build small lists.

#include "music/NXChordPresets.h"
#include <string>
#include <vector>

struct NXChordV1
{
    /** The chord key of slot 1, C1: chord-key notes count from it. */
    static constexpr int lowestChordKey = 36;
    /** The voicing of frets set by hand ("User" among CHORD_POS_NAMES). */
    static constexpr int32_t userVoicing = 3;

    std::string root = "C";
    /** One of CHORD_TYPE_NAMES; "User" for a chord that matched no type. */
    std::string type = "Maj";
    /** 0..2 a preset voicing, 3 frets set by hand. */
    int32_t voicing = 0;
    /** Row of chordPresets and arpChordPresets: type x 36 + root x 3 + voicing mod 3. */
    int32_t presetIndex = 0;
    /** Fret per string, lowest string first; -1 for a string that is not played. */
    NXChordFrets frets { -1, 3, 2, 0, 1, 0 };

    bool isUser() const noexcept { return type == CHORD_TYPE_NAMES[USER_CHORD_TYPE]; }

    /** Recomputes the preset index from the names and the voicing and, for a preset voicing, takes
        that preset's frets. A name outside its table leaves the frets as they are. */
    void updatePresetIndexAndFrets() noexcept;

    /** Names the chord that the frets sound with these open-string notes (lowest string first): the
        type and root it forms, and the preset voicing the frets equal, or 3 when they equal none. */
    void updateChordFromChordmap(const int openNotes[6]);

    /** Recognises the chord that notes form, trying their first rootCandidates entries as its root.
        With matchPresets the voicing is the preset that equals the frets (3 for none); without it is
        the inversion that the lowest note gives, and the frets become that preset voicing. When
        nothing matches the chord becomes a "User" chord named after a single note (else "C"), its
        frets and preset index untouched. */
    void detectChord(int rootCandidates, const std::vector<int>& notes, bool matchPresets) noexcept;

    /** The chord-key notes of the chord: 36 + root index, then every chord tone above it. */
    std::vector<int> getChordNotes() const;
    /** The same notes appended to a list; no allocation when the list has room for twelve more. */
    void appendChordNotes(std::vector<int>& notes) const;
};
