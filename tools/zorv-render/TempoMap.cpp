#include "tools/zorv-render/TempoMap.h"
#include <algorithm>

TempoMap::TempoMap(double bpm) : segments { { 0.0, 0.0, bpm } } {}

void TempoMap::addChange(double ppq, double bpm)
{
    const auto& last = segments.back();
    const double seconds = secondsAtPpq(ppq);
    // A change at the start of the last segment replaces its tempo rather than leaving an empty segment.
    if (ppq <= last.ppq)
        segments.back().bpm = bpm;
    else
        segments.push_back({ ppq, seconds, bpm });
}

const TempoMap::Segment& TempoMap::segmentBefore(double value, double Segment::*position) const
{
    // The last segment that starts at or before the value; the first one covers anything earlier.
    auto next = std::upper_bound(segments.begin(), segments.end(), value,
                                 [position](double v, const Segment& segment) { return v < segment.*position; });
    return next == segments.begin() ? segments.front() : *(next - 1);
}

double TempoMap::secondsAtPpq(double ppq) const
{
    const auto& segment = segmentBefore(ppq, &Segment::ppq);
    return segment.seconds + (ppq - segment.ppq) * 60.0 / segment.bpm;
}

double TempoMap::ppqAtSeconds(double seconds) const
{
    const auto& segment = segmentBefore(seconds, &Segment::seconds);
    return segment.ppq + (seconds - segment.seconds) * segment.bpm / 60.0;
}

double TempoMap::bpmAtSeconds(double seconds) const
{
    return segmentBefore(seconds, &Segment::seconds).bpm;
}
