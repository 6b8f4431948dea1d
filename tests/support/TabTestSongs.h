#pragma once
// Small in-memory songs for tests that need a loaded tab without reading a file.

#include "tab/NXTabSong.h"

/** One six-string guitar track of `bars` 4/4 measures, each of `beatsPerBar` quarter beats. */
inline NXTabSong makeGuitarSong(int bars, int beatsPerBar)
{
    NXTabSong song;
    NXTabTrack track;
    for (int s = 1; s <= 6; ++s)
        track.strings.push_back({ s, 40 });
    for (int bar = 0; bar < bars; ++bar)
    {
        NXTabMeasure measure;
        measure.header.timeSignature.denominator.value = 4;
        measure.beats.resize(static_cast<size_t>(beatsPerBar));
        for (auto& beat : measure.beats)
            beat.firstVoice().duration.value = 4;
        song.measureHeaders.push_back(measure.header);
        track.measures.push_back(std::move(measure));
    }
    song.tracks.push_back(std::move(track));
    return song;
}
