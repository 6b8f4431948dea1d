#pragma once
// Counts what a thread does that can block it: heap allocations and frees, and mutex locks.
// malloc and its relatives and pthread_mutex_lock are replaced for the whole program (see the
// .cpp); they count only on a thread inside a CountingScope. The first findings keep their call
// stacks, so that a failure says where it comes from.

#include <string>
#include <vector>

struct AudioThreadCounts
{
    long allocations = 0;
    long frees = 0;
    long locks = 0;

    long total() const noexcept { return allocations + frees + locks; }
};

/** Counts on this thread for as long as it lives. */
class CountingScope
{
public:
    CountingScope() noexcept;
    ~CountingScope();
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;
};

/** What this thread counted so far; reset() starts again. */
AudioThreadCounts& threadCounts() noexcept;

/** The call stacks of this thread's first findings, symbolised. */
std::vector<std::string> takeFindingStacks();
