#pragma once
// What every effect editor reads of its switches, and when its live display runs. Message thread.

#include <atomic>
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class QOMParameterList;

namespace FXDisplayRule
{
/** A switch parameter is on above one half. */
bool isOn(const QOMParameterList& list, int id);

/** The live display (the timer every intervalMs, the audio thread feeding while `feeding` is set) runs
    while the editor is visible and both its own switch and the rack switch are on. Otherwise the flag
    drops first, so that the audio thread stops feeding before the queues are drained, then the timer
    stops and `clear` empties what the display showed. */
void apply(const juce::Component& editor, juce::Timer& timer, const QOMParameterList& list, int switchId,
           int intervalMs, std::atomic<bool>& feeding, const std::function<void()>& clear);
} // namespace FXDisplayRule
