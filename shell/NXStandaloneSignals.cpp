#include "shell/NXStandaloneSignals.h"
#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int wakeUpPipe[2] = { -1, -1 };

extern "C" void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request; nothing is lost by dropping this one.
    [[maybe_unused]] const auto written = ::write(wakeUpPipe[1], &byte, 1);
    errno = savedErrno;
}

void onWakeUp(int fd)
{
    char drained[32];
    while (::read(fd, drained, sizeof(drained)) > 0)
    {
    }
    // The same request as the window manager's close: the application saves the plug-in's state,
    // and its shutdown writes the settings file.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace

void NXStandaloneSignals::quitOnTerminationSignals()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (wakeUpPipe[0] >= 0 || ::pipe2(wakeUpPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    juce::LinuxEventLoop::registerFdCallback(wakeUpPipe[0], onWakeUp);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Replaces JUCE's own SIGINT handler, which quits without letting the application save.
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}
#else
void NXStandaloneSignals::quitOnTerminationSignals() {}
#endif
