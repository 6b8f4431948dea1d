#pragma once
// The marker of a tagged sample library (zorv-makelib --tagged), by which a test tells from
// rendered audio which sample the engine chose.
//
// Every tagged sample is the sum of three steady sine tones, amplitude 0.25 each, in all channels:
//   group  g (0 .. 90):   250 +  40 g Hz   (250 .. 3850 Hz)
//   layer  l (0 .. 7):   4400 + 300 l Hz   (4400 .. 6500 Hz)
//   cycle  c (0 .. 7):   7200 + 300 c Hz   (7200 .. 9300 Hz)
// l is the zone's velocity layer and c the sample's cycle counted from 0. All frequencies are
// multiples of 10 Hz, so the signal repeats every 4410 frames: loops of whole periods are seamless
// and the 441-frame loop blend leaves them unchanged. A voice that plays the sample at pitch ratio r
// multiplies every frequency by r; pass r to decode. The frames that a cue offset skips hold a
// constant 0.9 instead, so audio that starts with them shows a reader that did not skip them.

#include <cstddef>
#include <cstdint>
#include <optional>

struct ZorvTag
{
    int group = 0;
    int layer = 0;
    int cycle = 0;

    static constexpr int maxGroup = 90;
    static constexpr int maxLayer = 7;
    static constexpr int maxCycle = 7;
    static constexpr int periodFrames = 4410;
    static constexpr float amplitude = 0.25f;
    static constexpr float cueLevel = 0.9f;

    double groupHz() const noexcept { return 250.0 + 40.0 * group; }
    double layerHz() const noexcept { return 4400.0 + 300.0 * layer; }
    double cycleHz() const noexcept { return 7200.0 + 300.0 * cycle; }

    /** The tag signal at a frame (44100 frames per second). */
    float valueAt(int64_t frame) const noexcept;

    /** The tag carried by at least 2205 frames (50 ms) of interleaved audio played at pitchRatio, or
        nothing when one of the three tones is missing or not clearly the strongest of its band. */
    static std::optional<ZorvTag> decode(const float* interleaved, size_t frames, int channels,
                                         double pitchRatio = 1.0);

    bool operator==(const ZorvTag& other) const noexcept
    {
        return group == other.group && layer == other.layer && cycle == other.cycle;
    }
};
