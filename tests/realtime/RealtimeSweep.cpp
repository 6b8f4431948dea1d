/*
 * Keeps one process-wide switch, off until a caller writes through the returned reference, which
 * decides between the given shortlist and the full product, grouped by rate.
 */
#include "RealtimeSweep.h"

bool& everyPair() noexcept
{
    static bool all = false;
    return all;
}

std::vector<RateAndBlock> ratesAndBlocks(const std::vector<double>& rates, const std::vector<int>& blockSizes,
                                         const std::vector<RateAndBlock>& chosen)
{
    if (!everyPair())
        return chosen;
    std::vector<RateAndBlock> pairs;
    for (const double rate : rates)
        for (const int blockSize : blockSizes)
            pairs.emplace_back(rate, blockSize);
    return pairs;
}
