/*
 * Three separate queues carry commands, MIDI events and note updates, so no order holds between
 * different kinds.
 */
#include "shell/NXPluginController.h"

void NXPluginController::queueCommand(const NXCtrlMsg& msg)
{
    commandQueue.push(msg);
}

void NXPluginController::queueMidi(const NXMidiEvent& event)
{
    midiQueue.push(event);
}

void NXPluginController::notifyUiNoteUpdate(const NXCtrlMsg& msg)
{
    noteUpdateQueue.push(msg);
}
