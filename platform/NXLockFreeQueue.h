#pragma once
// A fixed-capacity queue that any number of threads may push into and drain, none of them locking
// or allocating, so the audio thread may be at either end: parameter changes queue commands from
// whichever thread the host calls on. A full queue refuses the item. Each cell carries a sequence
// number that tells producers and consumers whose turn it is (the classic bounded MPMC ring).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <typename Item, size_t Capacity> class NXLockFreeQueue
{
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
    NXLockFreeQueue() noexcept
    {
        for (size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    /** False when the queue is full and the item was dropped. */
    bool push(const Item& item) noexcept
    {
        size_t position = tail.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[position & mask];
            const auto turn = distance(cell.sequence.load(std::memory_order_acquire), position);
            if (turn == 0 && tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                cell.item = item;
                cell.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
            if (turn < 0)
                return false;
            if (turn > 0)
                position = tail.load(std::memory_order_relaxed);
        }
    }

    /** Hands the items queued when it starts, oldest first, to the function (items that the
        function itself queues wait for the next drain). */
    template <typename Function> void drain(Function&& function)
    {
        const size_t queued = tail.load(std::memory_order_acquire) - head.load(std::memory_order_relaxed);
        Item item {};
        for (size_t n = 0; n < queued && pop(item); ++n)
            function(item);
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Item item {};
    };
    static constexpr size_t mask = Capacity - 1;

    static std::ptrdiff_t distance(size_t sequence, size_t position) noexcept
    {
        return static_cast<std::ptrdiff_t>(sequence - position);
    }

    bool pop(Item& item) noexcept
    {
        size_t position = head.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[position & mask];
            const auto turn = distance(cell.sequence.load(std::memory_order_acquire), position + 1);
            if (turn == 0 && head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
            {
                item = cell.item;
                cell.sequence.store(position + Capacity, std::memory_order_release);
                return true;
            }
            if (turn < 0)
                return false;
            if (turn > 0)
                position = head.load(std::memory_order_relaxed);
        }
    }

    std::array<Cell, Capacity> cells;
    std::atomic<size_t> tail { 0 };
    std::atomic<size_t> head { 0 };
};
