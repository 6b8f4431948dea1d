#pragma once
// One event of a riff: a string note (rows 0-5), an FX sound (row 6) or a chord entry of the chord
// track (row 7). A plain value; fields a kind does not use are carried along unchanged.

#include "music/NXBendPoint.h"
#include <array>
#include <cstdint>
#include <vector>

struct NXRiffNote
{
    enum Kind
    {
        StringNote = 0,
        FxNote = 1,
        ChordEntry = 2
    };

    static const std::array<const char*, 6> legatoNames_;
    static const std::array<const char*, 4> bendTypeNames_;
    static const std::array<const char*, 5> vibratoTypeNames_;

    /** Takes a preset bend curve for a new type; the same type keeps the points edited so far. */
    void setBendType(int type);

    /** Steps the note covers: begin and end are both inclusive. */
    bool covers(int32_t step) const noexcept { return begin <= step && step <= end; }
    int32_t length() const noexcept { return end - begin + 1; }

    int32_t kind = StringNote;
    int32_t velocity = 100;
    int32_t offVelocity = 65;
    int32_t begin = 0;
    int32_t end = 0;
    int32_t articulation = 0;
    int32_t row = 0;
    int32_t fret = 0;
    int32_t legato = 0;
    int32_t bendType = 0;
    std::vector<NXBendPoint> bendPoints;
    int32_t vibratoType = 0;
    int32_t vibratoPercentage = 100;
    int32_t durationPercentage = 100;
    bool strumDown = true;
    int32_t strumTime = 12;
    int32_t chordRoot = 0;
    int32_t chordType = 0;
    int32_t chordPos = 0;
};
