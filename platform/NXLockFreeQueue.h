#pragma once
// A fixed-capacity queue between exactly one producing and one consuming thread. Neither side
// locks or allocates, so the audio thread may be either end; a full queue refuses the item.

#include <array>
#include <juce_core/juce_core.h>

template <typename Item, int Capacity> class NXLockFreeQueue
{
public:
    /** Producer side. False when the queue is full and the item was dropped. */
    bool push(const Item& item) noexcept
    {
        const auto scope = fifo.write(1);
        if (scope.blockSize1 < 1)
            return false;
        items[static_cast<size_t>(scope.startIndex1)] = item;
        return true;
    }

    /** Consumer side: hands every queued item, oldest first, to the function. */
    template <typename Function> void drain(Function&& function)
    {
        const auto scope = fifo.read(fifo.getNumReady());
        scope.forEach([&](int index) { function(items[static_cast<size_t>(index)]); });
    }

private:
    // AbstractFifo keeps one slot free to tell full from empty.
    juce::AbstractFifo fifo { Capacity + 1 };
    std::array<Item, Capacity + 1> items {};
};
