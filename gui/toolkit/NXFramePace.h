#pragma once
// How often a page draws its OpenGL frames: at most 30 a second, and seldom enough that drawing takes
// at most a fixed share of one core on this machine. A hardware GPU draws a frame in well under a
// millisecond and keeps the full pace; Mesa's software rasteriser spends tens of milliseconds of CPU
// on a multisampled frame and slows down to what the share allows, never below a pace that still
// looks alive.
//
// Threads: addFrameCost on the render thread, getIntervalMs on the message thread; the smoothed cost
// is the only state they share.

#include <atomic>

class NXFramePace
{
public:
    static constexpr int maxFramesPerSecond = 30;
    static constexpr int minFramesPerSecond = 6;
    /** The share of one core that drawing may take. */
    static constexpr double drawingShare = 0.2;

    /** Render thread: the CPU seconds one frame took to draw. No lock, no allocation. */
    void addFrameCost(double seconds) noexcept;
    /** The time between frames that keeps drawing within its share, in whole milliseconds. */
    int getIntervalMs() const noexcept;
    /** The smoothed CPU seconds per frame. */
    double getFrameCost() const noexcept { return smoothedCost.load(std::memory_order_relaxed); }

private:
    std::atomic<double> smoothedCost { 0.0 };
    bool measured = false;
};
