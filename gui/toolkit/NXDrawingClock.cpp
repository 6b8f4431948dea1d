#include "gui/toolkit/NXDrawingClock.h"
#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <cstdint>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** The kernel's CPU clock of any thread of this process, by its id: what pthread_getcpuclockid gives
    for a thread one has a handle of (the per-thread scheduler clock). */
clockid_t cpuClockOfThread(long threadId)
{
    return static_cast<clockid_t>((~static_cast<std::uint32_t>(threadId) << 3) | 6u);
}
} // namespace

void NXDrawingClock::attachToRenderThread()
{
    const long self = syscall(SYS_gettid);
    threadClocks.assign(1, cpuClockOfThread(self));
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        const long id = task.getFileName().getLargeIntValue();
        if (id != self && task.getChildFile("comm").loadFileAsString().startsWith("llvmpipe"))
            threadClocks.push_back(cpuClockOfThread(id));
    }
}

double NXDrawingClock::cpuSeconds() const noexcept
{
    double seconds = 0.0;
    for (const int clock : threadClocks)
    {
        timespec t {};
        if (clock_gettime(static_cast<clockid_t>(clock), &t) == 0)
            seconds += double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    return seconds;
}
#else
void NXDrawingClock::attachToRenderThread() {}

double NXDrawingClock::cpuSeconds() const noexcept
{
    return 0.0;
}
#endif
