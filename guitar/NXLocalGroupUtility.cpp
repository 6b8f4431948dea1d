/*
 * Finds an articulation's code by name, and a sample group's family by fixed number ranges.
 */
#include "guitar/NXLocalGroupUtility.h"
#include <algorithm>

int NXLocalGroupUtility::articulationCode(std::string_view name) noexcept
{
    const auto found = std::find(articulationNames_.begin(), articulationNames_.end(), name);
    if (found == articulationNames_.end())
        return -1;
    // "PM" at index 2 gives 92 + 2 = 94.
    return firstArticulation + static_cast<int>(found - articulationNames_.begin());
}

int NXLocalGroupUtility::articulationFamily(int group) noexcept
{
    if (group >= 83 && group <= 88)
        return 0;
    if (group >= 13 && group <= 18)
        return 1;
    if (group >= 25 && group <= 30)
        return 2;
    return -1;
}
