#include "engine/NXSampleMemory.h"
#include <algorithm>
#include <windows.h>

NXSampleMemory::NXSampleMemory(size_t floats) : capacity(floats)
{
    if (floats == 0)
        return;
    // Committed pages arrive cleared and take physical memory only once written, as the POSIX
    // mapping's do.
    mappedBytes = floats * sizeof(float);
    mapping = VirtualAlloc(nullptr, mappedBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    base = static_cast<float*>(mapping);
}

NXSampleMemory::~NXSampleMemory()
{
    if (mapping != nullptr)
        VirtualFree(mapping, 0, MEM_RELEASE);
}

void NXSampleMemory::prefault(size_t floats) noexcept
{
    floats = std::min(floats, capacity);
    if (base == nullptr || floats <= prefaulted())
        return;
    // Windows backs a page at its first write. An atomic OR of 0 is such a write that leaves the
    // word as it is, whatever another thread writes there at the same moment.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto* bytes = static_cast<char*>(mapping);
    for (size_t offset = 0; offset < floats * sizeof(float); offset += system.dwPageSize)
        InterlockedOr(reinterpret_cast<volatile LONG*>(bytes + offset), 0);
    prefaultedFloats.store(floats, std::memory_order_release);
}
