#include "gui/toolkit/NXFramePace.h"
#include <algorithm>
#include <cmath>

namespace
{
/** Each frame's weight in the smoothed cost: a costly frame slows the pace within a few frames, and
    cheap ones bring it back over a second or so, with no jump either way. */
constexpr double frameWeight = 0.25;
/** A frame costlier than four times what the slowest pace allows counts as that much, so that one
    stall (a texture upload, a machine busy elsewhere) holds the pace at its floor for a few frames
    only, while the figure stays true for every frame a slow machine really draws. */
constexpr double costliestFrame = 4.0 * NXFramePace::drawingShare / NXFramePace::minFramesPerSecond;
} // namespace

void NXFramePace::addFrameCost(double seconds) noexcept
{
    const double cost = std::clamp(seconds, 0.0, costliestFrame);
    const double previous = smoothedCost.load(std::memory_order_relaxed);
    smoothedCost.store(measured ? previous + frameWeight * (cost - previous) : cost, std::memory_order_relaxed);
    measured = true;
}

int NXFramePace::getIntervalMs() const noexcept
{
    const double seconds =
        std::clamp(getFrameCost() / drawingShare, 1.0 / maxFramesPerSecond, 1.0 / minFramesPerSecond);
    return static_cast<int>(std::lround(seconds * 1000.0));
}
