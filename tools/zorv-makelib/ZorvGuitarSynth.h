#pragma once
// Synthesises the takes of the musical library: plucked strings (STK's Twang waveguide, excited by a
// pick, finger or hammer pulse), heard through an electric pickup (a comb at the pickup's place on
// the string and the pickup's resonance) with a little body resonance, and short noises for
// releases, frets, scratches and muted strokes. Deterministic: the same take gives the same audio.
// Thread-safe: every call uses its own filters and random generator.

#include "ZorvLibraryPlan.h"
#include "ZorvPackedWriter.h"

#include <cstdint>
#include <string>

struct ZorvRendered
{
    ZorvPcm pcm;
    int64_t loopStart = 0; // frames after the cue frames; both 0 for an unlooped take
    int64_t loopEnd = 0;
};

class ZorvGuitarSynth
{
public:
    /** Frames of lead-in before the pick attack of a take that the player starts at "M-Start Time". */
    static constexpr int pickOnsetFrames = 2205;
    /** Frames of lead-in before a hammer-on or pull-off: the player starts those 40 ms in. */
    static constexpr int legatoOnsetFrames = 1764;
    /** Where the pick attack of a take ends and the string's body begins (15 ms after the onset). */
    static constexpr int attackEndFrames = pickOnsetFrames + 662;

    /** Raised whenever the takes sound different, so that an installed library written by an older
        generator is written again (run.sh compares it with the library's "zorv-makelib.version"). */
    static constexpr int soundVersion = 3;

    /** The take as the named set's pickup hears it. */
    static ZorvRendered render(const ZorvTake& take, const std::string& setName);
};
