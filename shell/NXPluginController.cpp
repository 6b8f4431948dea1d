#include "shell/NXPluginController.h"
#include <mutex>

void NXPluginController::queueCommand(const NXCtrlMsg& msg)
{
    std::lock_guard<NXRecursiveMutex> guard(queueLock);
    commandQueue.push_back(msg);
}

void NXPluginController::queueMidi(const NXMidiEvent& event)
{
    std::lock_guard<NXRecursiveMutex> guard(queueLock);
    midiQueue.push_back(event);
}

void NXPluginController::notifyUiNoteUpdate(const NXCtrlMsg& msg)
{
    std::lock_guard<NXRecursiveMutex> guard(noteUpdateLock);
    noteUpdateQueue.push_back(msg);
}
