#pragma once
// Tempo changes of a song, placed in quarter notes, and the conversions between quarter notes and
// seconds that a host needs to lay events out in time and to report its transport position.

#include <vector>

class TempoMap
{
public:
    /** A map holding one tempo from the start. */
    explicit TempoMap(double bpm = 120.0);

    /** Changes the tempo from a position on; changes must come in ascending order. */
    void addChange(double ppq, double bpm);

    double secondsAtPpq(double ppq) const;
    double ppqAtSeconds(double seconds) const;
    double bpmAtSeconds(double seconds) const;

private:
    struct Segment
    {
        double ppq;
        double seconds;
        double bpm;
    };

    const Segment& segmentBefore(double value, double Segment::*position) const;

    std::vector<Segment> segments;
};
