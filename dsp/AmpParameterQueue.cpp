/*
 * Index ranges from the FIFO say which slots of the fixed array each side may touch.
 */
#include "dsp/AmpParameterQueue.h"

bool AmpParameterQueue::push(const Change& change) noexcept
{
    const juce::SpinLock::ScopedLockType oneWriter(producers);
    const auto scope = fifo.write(1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    changes[static_cast<size_t>(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = change;
    return true;
}

void AmpParameterQueue::applyPending() noexcept
{
    // The count is taken once, so changes posted meanwhile may wait for the next call.
    const auto scope = fifo.read(fifo.getNumReady());
    scope.forEach(
        [this](int index)
        {
            const auto& change = changes[static_cast<size_t>(index)];
            change.apply(change.target, change.value);
        });
}
