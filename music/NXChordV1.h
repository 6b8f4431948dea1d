#pragma once
// A chord as it is chosen, shown, stored and strummed: root and type names, the voicing and the
// fret of every string. A plain value, copied freely; readable from any thread that owns its copy.
// (Least form: the value itself; taking frets from the presets and detecting a chord from notes
// come with the chord model.)

#include "music/NXChordPresets.h"
#include <string>

struct NXChordV1
{
    std::string root = "C";
    /** One of CHORD_TYPE_NAMES; "User" for a chord that matched no type. */
    std::string type = "Maj";
    /** 0..2 a preset voicing, 3 frets set by hand. */
    int32_t voicing = 0;
    int32_t presetIndex = 0;
    /** Fret per string, lowest string first; -1 for a string that is not played. */
    NXChordFrets frets { -1, 3, 2, 0, 1, 0 };

    bool isUser() const noexcept { return type == CHORD_TYPE_NAMES[USER_CHORD_TYPE]; }
};
