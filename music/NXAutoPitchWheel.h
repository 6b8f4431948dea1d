#pragma once
// Plays one note's bend curve through the instrument's bend pitch factor: 1200 events span the
// note, after which the module finishes. Made for a single note with its own copy of the points;
// ticked on the audio thread; turning it off returns the factor to rest.

#include "music/NXBendPoint.h"
#include "music/NXClock.h"
#include <vector>

class NXInstrument;

class NXAutoPitchWheel : public NXClock
{
public:
    static constexpr double eventsPerNote = 1200.0;

    NXAutoPitchWheel(std::vector<NXBendPoint> bendPoints, NXInstrument* owner)
        : points(std::move(bendPoints)), instrument(owner)
    {
    }

    bool onHit() override;
    void turnOff() override;

    std::vector<NXBendPoint> points;
    NXInstrument* instrument;

private:
    /** The bend, in semitones, between two points at t; heights grow on a logarithmic scale. */
    static float between(const NXBendPoint& from, const NXBendPoint& to, double t) noexcept;
};
