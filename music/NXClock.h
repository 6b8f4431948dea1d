#pragma once
// The time base of every module that plays in time with the host. Counts quarter notes; while it is
// in the instrument's clock list it is ticked once per frame on the audio thread. Only `on` is read
// from other threads (a parameter change asks whether a module runs), so it alone is atomic.

#include <atomic>

class NXClock
{
public:
    virtual ~NXClock() = default;

    /** Advances one frame; fires onHit when the next event is due. True when the clock must leave the list. */
    virtual bool tick();

    /** Re-bases on the host position (quarter notes); keeps the phase on a backward jump. */
    virtual void setPpqStart(double ppq);

    virtual void turnOn(double interval, double multiplier, double* step, double start, bool immediate, bool autoDelete,
                        bool followHost);
    virtual void turnOff();
    virtual bool onHit() = 0;

    /** Whether the next tick reaches the due position (and so calls onHit); the instrument renders
        its voices up to that frame first. */
    bool firesOnNextTick() const noexcept { return on && position + *step >= duePosition(); }

    /** Position, in quarter notes, at which the next event falls due. */
    double duePosition() const noexcept { return (eventShift + eventIndex) * interval * multiplier + start; }

    double position = 0.0;
    double interval = -1.0;
    double multiplier = -1.0;
    double* step = nullptr;
    double start = 0.0;
    double eventShift = 0.0;
    double eventIndex = 0.0;
    std::atomic<bool> on { false };
    bool autoDelete = false;
    bool followHost = true;
};
