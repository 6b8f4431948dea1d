/*
 * Feeds the queues between the editor and the audio thread, and replays note updates onto the list
 * of shown notes. Updates are applied in the order they were queued, so that a release finds the
 * note its note-on added.
 */
#include "base/NXPluginController.h"
#include <algorithm>

void NXPluginController::queueCommand(const NXCtrlMsg& msg)
{
    // A command that already ran here must not be queued as well, or it would run twice.
    if (!runWithoutAudio(msg))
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

void NXPluginController::applyNoteUpdates()
{
    // Releases can be lost when the queue overflows: the list never holds more than a full hand of
    // voices, the oldest going first.
    constexpr size_t maxShownNotes = 256;
    noteUpdateQueue.drain(
        [this](const NXCtrlMsg& msg)
        {
            switch (msg.type)
            {
            case NXCtrlMsg::NoteOn:
                // With 256 notes shown, the next one pushes out the front entry, the oldest since
                // new notes go to the back.
                if (shownNotes.size() >= maxShownNotes)
                    shownNotes.erase(shownNotes.begin());
                shownNotes.push_back(msg.ext);
                break;
            case NXCtrlMsg::NoteOff:
            case NXCtrlMsg::CutNoteOff:
                // One release removes every entry with the same played string, fret and transpose;
                // velocity and the other fields do not count. Without a match the list stays as it
                // is.
                shownNotes.erase(std::remove_if(shownNotes.begin(), shownNotes.end(),
                                                [&msg](const NXCtrlExt& shown)
                                                {
                                                    return shown.playedString == msg.ext.playedString &&
                                                           shown.playedFret == msg.ext.playedFret &&
                                                           shown.transpose == msg.ext.transpose;
                                                }),
                                 shownNotes.end());
                break;
            case NXCtrlMsg::ReleaseAll:
            case NXCtrlMsg::FastReleaseAll:
                shownNotes.clear();
                break;
            default:
                break;
            }
        });
}
