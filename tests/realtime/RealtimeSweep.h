#pragma once
// Which pairs of sample rate and block size the realtime checks run. The test suite runs a chosen few
// per check that between them reach what a pair can select (a one-sample block, an odd size, the
// largest block, sizes that vary every block; the base rates and the oversampled high ones);
// `zorv_realtime_test --all` (scripts/realtime-long.sh) runs every rate with every block size.
#include <utility>
#include <vector>

/** A block size of 0 or below stands for sizes drawn anew for every block. */
using RateAndBlock = std::pair<double, int>;

/** True once main has seen --all. */
bool& everyPair() noexcept;

/** Every rate with every block size under --all, else the chosen pairs. */
std::vector<RateAndBlock> ratesAndBlocks(const std::vector<double>& rates, const std::vector<int>& blockSizes,
                                         const std::vector<RateAndBlock>& chosen);
