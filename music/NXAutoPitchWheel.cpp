#include "music/NXAutoPitchWheel.h"
#include "engine/NXInstrument.h"
#include "music/NXUtility.h"
#include <algorithm>
#include <cmath>

namespace
{
float semitones(double quarterTones) noexcept
{
    return static_cast<float>(quarterTones * 0.5);
}
} // namespace

float NXAutoPitchWheel::between(const NXBendPoint& from, const NXBendPoint& to, double t) noexcept
{
    const double y0 = from.value, y1 = to.value;
    const double along = (t - from.position) / (to.position - from.position);
    // A height of a quarter tone down or lower has no logarithm: such a stretch bends in a line.
    if (y0 <= -1.0 || y1 <= -1.0)
        return semitones(y0 + (y1 - y0) * along);
    const double l0 = std::log(y0 + 1.0), l1 = std::log(y1 + 1.0);
    return semitones(std::exp(l0 + (l1 - l0) * along) - 1.0);
}

bool NXAutoPitchWheel::onHit()
{
    const double t = eventIndex / eventsPerNote;
    if (t >= 1.0)
        return true;
    if (!points.empty())
    {
        // Before the first point and after the last the curve holds; in between it is refreshed on
        // every eighth event, which is smooth to the ear and cheap.
        if (t <= points.front().position)
            instrument->bendFactor = pitchRatio(semitones(points.front().value));
        else if (t >= points.back().position)
            instrument->bendFactor = pitchRatio(semitones(points.back().value));
        else if (static_cast<long>(eventIndex) % 8 == 0)
        {
            // Points out of order or at no number (only a damaged riff has them) may leave no point
            // after t: the curve then holds.
            const auto next = std::find_if(points.begin() + 1, points.end(),
                                           [t](const NXBendPoint& point) { return point.position > t; });
            if (next != points.end())
                instrument->bendFactor = pitchRatio(between(*(next - 1), *next, t));
        }
    }
    eventIndex += 1.0;
    return false;
}

void NXAutoPitchWheel::turnOff()
{
    NXClock::turnOff();
    instrument->bendFactor = 1.0f;
}
