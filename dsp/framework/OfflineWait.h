#pragma once
// An offline render (a DAW's export, a batch host) has no deadline, and a response still loading
// on a worker would be placed by the machine's speed instead of the song's time: there the audio
// thread waits for the loads a realtime block plays around. Bounded, so a stuck worker costs a
// render some seconds, never the host.

#include <juce_core/juce_core.h>

namespace OfflineWait
{
constexpr double longestMs = 10000.0;

/** Polls ready() every millisecond, calling wake() before each sleep, until it holds or the bound
    passes; true when it holds. */
template <class Ready, class Wake> bool until(Ready ready, Wake wake) noexcept
{
    const double deadline = juce::Time::getMillisecondCounterHiRes() + longestMs;
    while (!ready())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
            return false;
        wake();
        juce::Thread::sleep(1);
    }
    return true;
}
} // namespace OfflineWait
