#include "engine/NXSampleMemory.h"
#include <algorithm>
#include <cerrno>
#include <sys/mman.h>

NXSampleMemory::NXSampleMemory(size_t floats) : capacity(floats)
{
    if (floats == 0)
        return;
    // Anonymous pages arrive cleared, and only the pages a load writes are ever backed: the rest of
    // a head longer than its sample reads as zeros and costs nothing. Large pages are not asked for: the
    // system clears and often compacts memory for a whole large page at the first write, which made
    // a load several times slower than the data it reads. Where the system gives them unasked,
    // they are declined: a whole large page would also back the parts (a delay tap's line, a
    // voice's buffers) that are never written.
    mappedBytes = floats * sizeof(float);
    mapping = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
    {
        mapping = nullptr;
        return;
    }
    madvise(mapping, mappedBytes, MADV_NOHUGEPAGE);
    base = static_cast<float*>(mapping);
}

NXSampleMemory::~NXSampleMemory()
{
    if (mapping != nullptr)
        munmap(mapping, mappedBytes);
}

void NXSampleMemory::prefault(size_t floats) noexcept
{
    floats = std::min(floats, capacity);
    if (base == nullptr || floats <= prefaulted())
        return;
    // Population as if each page were written, contents left as they are: a page another thread
    // has written already stays its own. Any other refusal (no such advice, no memory) leaves the
    // pages to their first write, as without it.
    while (madvise(mapping, floats * sizeof(float), MADV_POPULATE_WRITE) != 0 && errno == EINTR)
    {
    }
    prefaultedFloats.store(floats, std::memory_order_release);
}
