/*
 * Replaces the C allocation functions and pthread_mutex_lock with versions that report to a
 * per-thread tally and then do the real work. A CountingScope raises the thread's flag; while it
 * is up, a replaced call raises its count and records a stack until eight are held.
 * takeFindingStacks() turns those into text and empties the store, while the counts stay until the
 * caller resets them through the reference from threadCounts().
 */
#include "AudioThreadCounter.h"
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

// These are glibc's own entry points. The replacements forward to them, since calling malloc and
// the like by name would lead straight back here.
extern "C" void* __libc_malloc(size_t);
extern "C" void __libc_free(void*);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace
{
constexpr int maxStacks = 8;
constexpr int maxFrames = 32;

struct Stack
{
    const char* what = nullptr;
    void* frames[maxFrames] {};
    int depth = 0;
};

// Being thread-local, the flag and tallies need no locking, and a scope on one thread doesn't
// count the work of another.
thread_local bool counting = false;
thread_local AudioThreadCounts counts;
thread_local Stack stacks[maxStacks];
thread_local int numStacks = 0;

// backtrace() itself may allocate the first time: counting is off while it runs.
void remember(const char* what) noexcept
{
    // The caller has already raised its count, so findings beyond the eighth still count, just
    // without a stack.
    if (numStacks >= maxStacks)
        return;
    counting = false;
    auto& stack = stacks[numStacks++];
    stack.what = what;
    stack.depth = backtrace(stack.frames, maxFrames);
    counting = true;
}

void countAllocation() noexcept
{
    if (!counting)
        return;
    ++counts.allocations;
    remember("allocation");
}

void countFree(void* pointer) noexcept
{
    // Freeing null does nothing, so it is not a finding.
    if (!counting || pointer == nullptr)
        return;
    ++counts.frees;
    remember("free");
}
} // namespace

CountingScope::CountingScope() noexcept
{
    counting = true;
}

CountingScope::~CountingScope()
{
    counting = false;
}

AudioThreadCounts& threadCounts() noexcept
{
    return counts;
}

std::vector<std::string> takeFindingStacks()
{
    std::vector<std::string> texts;
    for (int i = 0; i < numStacks; ++i)
    {
        std::string text = std::string(stacks[i].what) + " at\n";
        char** symbols = backtrace_symbols(stacks[i].frames, stacks[i].depth);
        for (int f = 0; symbols != nullptr && f < stacks[i].depth; ++f)
            text += std::string("    ") + symbols[f] + "\n";
        // backtrace_symbols() returns one allocated block that holds the strings too, so a single
        // free releases everything. On failure it returns null, which skips the loop above.
        __libc_free(symbols);
        texts.push_back(text);
    }
    numStacks = 0;
    return texts;
}

extern "C" void* malloc(size_t bytes)
{
    countAllocation();
    return __libc_malloc(bytes);
}

extern "C" void free(void* pointer)
{
    countFree(pointer);
    __libc_free(pointer);
}

extern "C" void* calloc(size_t count, size_t bytes)
{
    countAllocation();
    return __libc_calloc(count, bytes);
}

extern "C" void* realloc(void* pointer, size_t bytes)
{
    // Counts as one allocation, with no matching free even when the block moves.
    countAllocation();
    return __libc_realloc(pointer, bytes);
}

extern "C" void* aligned_alloc(size_t alignment, size_t bytes)
{
    countAllocation();
    return __libc_memalign(alignment, bytes);
}

extern "C" int posix_memalign(void** result, size_t alignment, size_t bytes)
{
    countAllocation();
    *result = __libc_memalign(alignment, bytes);
    return *result != nullptr ? 0 : ENOMEM;
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, the library's own. It is looked up on
    // the first call and kept.
    static const auto next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting)
    {
        ++counts.locks;
        remember("mutex lock");
    }
    return next(mutex);
}
