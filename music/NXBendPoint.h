#pragma once
#include <cstdint>

/** One point of a note's bend curve: where along the note (0 its start, 1 its end) and how high,
    in quarter tones (4 is a whole tone). A note keeps its points ordered by position. */
struct NXBendPoint
{
    double position = 0.0;
    int32_t value = 0;
};
