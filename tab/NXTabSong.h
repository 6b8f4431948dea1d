#pragma once
// The part of a tab song that playback position follows: measures, their time signatures and the
// rhythm of their beats. (The readers fill the rest of the model.)

#include <vector>

struct NXTabDuration
{
    int value = 4; // 1 whole, 2 half, 4 quarter, 8 eighth ...
    bool dotted = false;
    bool doubleDotted = false;
    int tupletEnters = 1;
    int tupletTimes = 1;

    /** Length in ticks of 960 per quarter note (integer arithmetic, as the file formats count). */
    int ticks() const noexcept;
};

struct NXTabBeat
{
    NXTabDuration duration;
    int tripletFeel = 0; // 0 none, 1 long first eighth of a swung pair, 2 the short second one
};

struct NXTabMeasureHeader
{
    int numerator = 4;
    int denominator = 4;
};

struct NXTabMeasure
{
    std::vector<NXTabBeat> beats;
};

struct NXTabSong
{
    std::vector<NXTabMeasureHeader> headers;
    std::vector<NXTabMeasure> measures; // of the track being played
};
