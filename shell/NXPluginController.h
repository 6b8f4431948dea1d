#pragma once
// Carries notes and commands from the editor to the audio thread and note updates back.
// Pages queue under queueLock; the audio thread drains at the end of each block (processProcUpdate).
// The audio thread queues note updates under noteUpdateLock; the 100 ms timer applies them.

#include "engine/NXCtrlMsg.h"
#include "platform/NXRecursiveMutex.h"
#include <juce_events/juce_events.h>
#include <deque>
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
    std::deque<NXCtrlMsg> commandQueue;
    std::deque<NXMidiEvent> midiQueue;
    NXRecursiveMutex queueLock;
    std::deque<NXCtrlMsg> noteUpdateQueue;
    NXRecursiveMutex noteUpdateLock;
    std::vector<NXCtrlExt> shownNotes;
};
