#pragma once
// One zone ("cycle group") of a sample group: a note range and a velocity layer, with the samples
// that are its cycles (round-robin variants). Built and freed by the sample pool; read by the voice
// module on the audio thread, which also advances the two round-robin counters. The pool is shared
// by every instance in the process, so two audio threads may advance one zone's counters at once:
// they are relaxed atomics, and such a meeting may only repeat a cycle.

#include "engine/NXSample.h"
#include <atomic>
#include <memory>
#include <vector>

class NXGroup;

struct NXZone
{
    std::vector<std::unique_ptr<NXSample>> samples; // in database order
    int cycleGroupID = 0;
    int noteLow = 0;
    int noteHigh = 0;
    int velLow = 0;
    int velHigh = 0;
    int velLayer = 0;
    std::atomic<int> rrIndex { 0 };  // the separate cycle's position, or the last random pick
    std::atomic<int> rrOffset { 0 }; // the separate cycle's rotation after each full round
    NXGroup* group = nullptr;

    bool coversNote(int note) const noexcept { return noteLow <= note && note <= noteHigh; }
};
