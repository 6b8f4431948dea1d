#include "shell/NXHostReports.h"

namespace
{
// Short enough that automation a host records from the plug-in stays close to the played change.
constexpr int flushIntervalMs = 10;
// While nothing comes the timer slows down, so that an idle instance seldom wakes the message
// thread; the first report after a quiet spell speeds it up again.
constexpr int quietIntervalMs = 100;
constexpr int quietFlushesBeforeSlowing = 50;
} // namespace

NXHostReports::NXHostReports(Reporter reporter) : report(std::move(reporter))
{
    startTimer(quietIntervalMs);
}

void NXHostReports::timerCallback()
{
    if (flush())
    {
        quietFlushes = 0;
        if (getTimerInterval() != flushIntervalMs)
            startTimer(flushIntervalMs);
    }
    else if (++quietFlushes == quietFlushesBeforeSlowing)
        startTimer(quietIntervalMs);
}

NXHostReports::~NXHostReports()
{
    stopTimer();
}

void NXHostReports::queue(int id, float normalisedValue, bool withGesture) noexcept
{
    reports.push({ id, normalisedValue, withGesture });
}

bool NXHostReports::flush()
{
    bool reported = false;
    reports.drain(
        [this, &reported](const Report& r)
        {
            report(r.id, r.normalisedValue, r.withGesture);
            reported = true;
        });
    return reported;
}
