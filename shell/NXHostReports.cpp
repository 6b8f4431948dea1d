#include "shell/NXHostReports.h"

namespace
{
// Short enough that automation a host records from the plug-in stays close to the played change.
constexpr int flushIntervalMs = 10;
} // namespace

NXHostReports::NXHostReports(Reporter reporter) : report(std::move(reporter))
{
    startTimer(flushIntervalMs);
}

NXHostReports::~NXHostReports()
{
    stopTimer();
}

void NXHostReports::queue(int id, float normalisedValue, bool withGesture) noexcept
{
    reports.push({ id, normalisedValue, withGesture });
}

void NXHostReports::flush()
{
    reports.drain([this](const Report& r) { report(r.id, r.normalisedValue, r.withGesture); });
}
