/*
 * Carves one block into consecutive parts.
 */
#include "engine/NXSampleMemory.h"

float* NXSampleMemory::take(size_t floats) noexcept
{
    // Subtracting avoids overflow: used never exceeds capacity.
    if (base == nullptr || floats > capacity - used)
        return nullptr;
    float* part = base + used;
    used += floats;
    return part;
}
