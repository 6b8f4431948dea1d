/*
 * Supplies the streaming code with its semaphores, its worker thread and room for more open files
 * on POSIX systems. A semaphore or thread that the system refuses comes back as null, which the
 * caller has to check. The thread raises its own priority before it enters the routine; that step
 * and the file limit are best effort, and playback goes on without them.
 */
#include "platform/NXPosixStreamThreadLayer.h"
#include "platform/NXBoundedSemaphore.h"
#include <algorithm>
#include <cerrno>
#include <iostream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace
{
constexpr int priorityRaise = 2;

void raiseOwnPriority() noexcept
{
    // On Linux a thread's nice value is its own, set through its thread id.
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    // A nice value of -1 is valid and looks just like the error return, so only errno, cleared
    // beforehand, tells them apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, self);
    // A lower nice value means a higher priority: 0 becomes -2.
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, nice - priorityRaise); // refused without the right: ignored
}
} // namespace

NXPosixStreamThread::~NXPosixStreamThread()
{
    // Never left running: a joinable std::thread would end the process.
    join();
}

// Blocks until the routine returns, so the routine must have been told to finish first. A second
// call does nothing.
void NXPosixStreamThread::join()
{
    if (thread.joinable())
        thread.join();
}

std::unique_ptr<NXWakeSemaphore> NXPosixStreamThreadLayer::createSemaphore(int maxWakeUps)
{
    auto semaphore = std::make_unique<NXBoundedSemaphore>(maxWakeUps);
    if (!semaphore->isValid())
        return nullptr;
    return semaphore;
}

std::unique_ptr<NXStreamThread> NXPosixStreamThreadLayer::startThread(Routine routine)
{
    try
    {
        return std::make_unique<NXPosixStreamThread>(std::thread(
            [routine]
            {
                raiseOwnPriority();
                routine(nullptr);
            }));
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
}

void NXPosixStreamThreadLayer::raiseOpenFileLimit(int files)
{
    const auto wanted = static_cast<rlim_t>(files);
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted)
        return;
    // The soft limit can't go above the hard one: 4096 files wanted under a hard limit of 1024
    // gives 1024.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (const int result = setrlimit(RLIMIT_NOFILE, &limit); result != 0)
        std::cout << "setrlimit error " << result << std::endl;
}

NXStreamThreadLayer& NXStreamThreadLayer::forThisPlatform()
{
    static NXPosixStreamThreadLayer layer;
    return layer;
}
