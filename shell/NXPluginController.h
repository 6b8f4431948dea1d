#pragma once
// Carries notes and commands from the editor to the audio thread and note updates back.
// Pages (and parameter changes, from any thread) queue commands; the audio thread drains them at
// the end of each block (processProcUpdate). The audio thread queues note updates; the 100 ms timer applies them.
// The queues are fixed and lock-free, so the audio thread never waits for a page or allocates:
// what does not fit in them (hundreds of unread items) is dropped.

#include "engine/NXCtrlMsg.h"
#include "platform/NXLockFreeQueue.h"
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

    void queueCommand(const NXCtrlMsg& msg);
    void queueMidi(const NXMidiEvent& event);
    void notifyUiNoteUpdate(const NXCtrlMsg& msg);

    /** Sets one refresh request for the editor's timer. */
    void raiseRefreshFlag(int index) noexcept { refreshFlags[index] = 1; }

protected:
    Zorv3AudioProcessor* processor;
    unsigned char* refreshFlags = nullptr;
    NXLockFreeQueue<NXCtrlMsg, 256> commandQueue;
    NXLockFreeQueue<NXMidiEvent, 256> midiQueue;
    NXLockFreeQueue<NXCtrlMsg, 1024> noteUpdateQueue;
    std::vector<NXCtrlExt> shownNotes;
};
