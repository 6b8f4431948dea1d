#include "dsp/framework/AmpParameterQueue.h"

bool AmpParameterQueue::push(Apply apply, void* target, float value) noexcept
{
    const juce::SpinLock::ScopedLockType oneWriter(producers);
    int index = 0;
    while (index < slotsUsed &&
           (slots[static_cast<size_t>(index)].apply != apply || slots[static_cast<size_t>(index)].target != target))
        ++index;
    if (index == slotsUsed)
    {
        if (slotsUsed == capacity)
            return false;
        // Published to the audio thread by the ready list's write below, never changed again.
        slots[static_cast<size_t>(index)].apply = apply;
        slots[static_cast<size_t>(index)].target = target;
        ++slotsUsed;
    }
    auto& slot = slots[static_cast<size_t>(index)];
    slot.value.store(value, std::memory_order_relaxed);
    // Already waiting: the audio thread will read the new value when it gets there.
    if (slot.pending.exchange(true, std::memory_order_acq_rel))
        return true;
    // The ready list is sized so that this write always finds room (see the header).
    const auto scope = fifo.write(1);
    ready[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = index;
    return true;
}

void AmpParameterQueue::applyPending() noexcept
{
    const auto scope = fifo.read(fifo.getNumReady());
    scope.forEach(
        [this](int position)
        {
            auto& slot = slots[static_cast<size_t>(ready[static_cast<size_t>(position)])];
            // Cleared before the value is read: a value posted meanwhile either is read here or
            // queues the slot again (then it applies once more, at the same or a newer value).
            slot.pending.exchange(false, std::memory_order_acq_rel);
            slot.apply(slot.target, slot.value.load(std::memory_order_relaxed));
        });
}
