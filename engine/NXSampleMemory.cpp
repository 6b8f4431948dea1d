#include "engine/NXSampleMemory.h"
#include <cstdint>
#include <sys/mman.h>

namespace
{
constexpr size_t largePage = size_t { 2 } << 20;
}

NXSampleMemory::NXSampleMemory(size_t floats, bool largePages) : capacity(floats)
{
    if (floats == 0)
        return;
    // Anonymous pages arrive cleared. One spare large page lets the block start on a large-page
    // boundary, so that the system can back it with large pages.
    mappedBytes = floats * sizeof(float) + largePage;
    mapping = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
    {
        mapping = nullptr;
        return;
    }
    const auto address = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t aligned = (address + largePage - 1) & ~(largePage - 1);
    base = reinterpret_cast<float*>(aligned);
#ifdef MADV_HUGEPAGE
    if (largePages)
        madvise(base, floats * sizeof(float), MADV_HUGEPAGE);
#endif
}

NXSampleMemory::~NXSampleMemory()
{
    if (mapping != nullptr)
        munmap(mapping, mappedBytes);
}

float* NXSampleMemory::take(size_t floats) noexcept
{
    if (base == nullptr || floats > capacity - used)
        return nullptr;
    float* part = base + used;
    used += floats;
    return part;
}
