#pragma once
// Tells the host of parameter changes made on the audio thread. The framework's host notification
// takes its listeners' lock, which the audio thread must never wait for: the audio thread only
// queues the change (queue, lock-free, from any thread) and a short timer on the message thread tells the host
// (flush); after half a second without changes the timer ticks ten times a second only. A change
// that finds the queue full reaches the host with the next change of its parameter.

#include "platform/NXLockFreeQueue.h"
#include <functional>
#include <juce_events/juce_events.h>

class NXHostReports : private juce::Timer
{
public:
    using Reporter = std::function<void(int id, float normalisedValue, bool withGesture)>;

    explicit NXHostReports(Reporter reporter);
    ~NXHostReports() override;

    /** Audio thread. */
    void queue(int id, float normalisedValue, bool withGesture) noexcept;

    /** Message thread (or under its lock): no report is made after this. */
    void stop() { stopTimer(); }

    /** Message thread: reports everything queued, oldest first; false when nothing was queued. */
    bool flush();

private:
    struct Report
    {
        int id = 0;
        float normalisedValue = 0.0f;
        bool withGesture = false;
    };

    void timerCallback() override;

    Reporter report;
    NXLockFreeQueue<Report, 512> reports;
    int quietFlushes = 0;
};
