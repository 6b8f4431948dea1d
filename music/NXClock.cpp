/*
 * Moves the position on by one step per frame and calls onHit at the due position, which advances
 * only when onHit raises eventIndex.
 */
#include "music/NXClock.h"

bool NXClock::tick()
{
    if (!on)
        return false;
    position += *step;
    if (position >= duePosition())
        return onHit();
    return false;
}

// With start 0, a jump from 8 back to 4 moves start to -4: position minus start stays 8.
void NXClock::setPpqStart(double ppq)
{
    if (!followHost)
        return;
    // The threshold is a single-precision constant on purpose: it decides what counts as a loop jump.
    if (position - ppq > static_cast<double>(0.1f))
        start = ppq - (position - start);
    position = ppq;
}

void NXClock::turnOn(double newInterval, double newMultiplier, double* newStep, double newStart, bool immediate,
                     bool shouldAutoDelete, bool shouldFollowHost)
{
    interval = newInterval;
    multiplier = newMultiplier;
    step = newStep;
    start = newStart;
    position = newStart;
    // Without a shift, index 0 falls due at the start itself, index 1 one interval times
    // multiplier later.
    eventIndex = immediate ? 0.0 : 1.0;
    autoDelete = shouldAutoDelete;
    followHost = shouldFollowHost;
    on = true;
}

void NXClock::turnOff()
{
    on = false;
}
