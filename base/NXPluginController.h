#pragma once
// Carries notes and commands from the editor to the audio thread and note updates back.
// Pages (and parameter changes, from any thread) queue commands; the audio thread drains them at
// the end of each block (processProcUpdate). The audio thread queues note updates; the 100 ms timer
// applies them to the list of shown notes. Refresh requests are lock-free flags by id: any thread
// raises one, the editor's timer takes it (reads and clears it) on the message thread.
// The queues are fixed and lock-free, so the audio thread never waits for a page or allocates:
// what does not fit in them (hundreds of unread items) is dropped.

#include "base/NXCtrlMsg.h"
#include "platform/NXLockFreeQueue.h"
#include <array>
#include <atomic>
#include <juce_events/juce_events.h>
#include <vector>

class Zorv3AudioProcessor;

class NXPluginController : public juce::Timer
{
public:
    explicit NXPluginController(Zorv3AudioProcessor* owner) : processor(owner) {}
    ~NXPluginController() override = default;

    void timerCallback() override { processGuiUpdate(); }
    virtual void processProcUpdate() = 0;
    virtual void processGuiUpdate() = 0;

    /** A command for the audio thread, unless the product runs it here at once (runWithoutAudio). */
    void queueCommand(const NXCtrlMsg& msg);
    void queueMidi(const NXMidiEvent& event);
    void notifyUiNoteUpdate(const NXCtrlMsg& msg);

    static constexpr int numRefreshFlags = 24;
    /** Any thread: sets one refresh request for the editor's timer (an id out of range is ignored). */
    void raiseRefreshFlag(int index) noexcept
    {
        if (index >= 0 && index < numRefreshFlags)
            refreshFlags[static_cast<size_t>(index)].store(true, std::memory_order_release);
    }
    /** Message thread: whether a request was raised since the last take; clears it. */
    bool takeRefreshFlag(int index) noexcept
    {
        return index >= 0 && index < numRefreshFlags &&
               refreshFlags[static_cast<size_t>(index)].exchange(false, std::memory_order_acq_rel);
    }
    /** Message thread: the notes sounding as far as the editor knows, oldest first. */
    const std::vector<NXCtrlExt>& getShownNotes() const noexcept { return shownNotes; }

protected:
    /** Any thread: runs a command that need not wait for the audio thread; true when it ran. */
    virtual bool runWithoutAudio(const NXCtrlMsg&) { return false; }
    /** Message thread: applies the queued note updates to the shown notes. */
    void applyNoteUpdates();

    Zorv3AudioProcessor* processor;
    std::array<std::atomic<bool>, numRefreshFlags> refreshFlags {};
    NXLockFreeQueue<NXCtrlMsg, 256> commandQueue;
    NXLockFreeQueue<NXMidiEvent, 256> midiQueue;
    NXLockFreeQueue<NXCtrlMsg, 1024> noteUpdateQueue;
    std::vector<NXCtrlExt> shownNotes;
};
