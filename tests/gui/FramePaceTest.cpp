// The pace of a page's OpenGL frames from what they cost: full pace for cheap frames, drawing within
// its share of a core for costly ones, a floor that still looks alive, and a smooth way back.
#include "gui/toolkit/NXFramePace.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
struct Frames
{
    int count;
    double cost; // CPU seconds each
};

void draw(NXFramePace& pace, const std::vector<Frames>& runs)
{
    for (const auto& run : runs)
        for (int i = 0; i < run.count; ++i)
            pace.addFrameCost(run.cost);
}

int intervalAfter(const std::vector<Frames>& runs)
{
    NXFramePace pace;
    draw(pace, runs);
    return pace.getIntervalMs();
}
} // namespace

TEST(FramePace, TheIntervalFollowsWhatFramesCost)
{
    struct Case
    {
        const char* what;
        std::vector<Frames> runs;
        int intervalMs;
    };
    const Case cases[] = {
        { "no frame yet", {}, 33 },
        { "a hardware GPU's frames", { { 50, 0.0005 } }, 33 },
        { "frames that just fit the share at full pace", { { 50, 0.0066 } }, 33 },
        { "10 ms frames: 20 a second", { { 50, 0.010 } }, 50 },
        { "20 ms frames: 10 a second", { { 50, 0.020 } }, 100 },
        { "frames the share cannot hold keep the floor", { { 50, 0.080 } }, 167 },
        { "a stall of seconds drops to the floor", { { 50, 0.010 }, { 1, 5.0 } }, 167 },
        { "for a frame or two only", { { 50, 0.010 }, { 1, 5.0 }, { 3, 0.010 } }, 115 },
        { "and is forgotten within ten frames", { { 50, 0.010 }, { 1, 5.0 }, { 10, 0.010 } }, 59 },
        { "a clock that went back counts as nothing", { { 1, -1.0 } }, 33 },
        { "a few cheap frames among costly ones", { { 50, 0.020 }, { 2, 0.001 }, { 50, 0.020 } }, 100 },
        { "costly frames, then cheap ones for a while", { { 50, 0.040 }, { 40, 0.001 } }, 33 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(intervalAfter(c.runs), c.intervalMs) << c.what;
}

TEST(FramePace, DrawingStaysWithinItsShareBetweenTheFullPaceAndTheFloor)
{
    const int floorMs = 1000 / NXFramePace::minFramesPerSecond + 1;
    for (double cost = 0.0005; cost < 0.040; cost += 0.0005)
    {
        const int interval = intervalAfter({ { 50, cost } });
        EXPECT_GE(interval, 1000 / NXFramePace::maxFramesPerSecond) << cost;
        EXPECT_LE(interval, floorMs) << cost;
        if (interval < floorMs)
            EXPECT_LE(cost / (interval / 1000.0), NXFramePace::drawingShare * 1.02) << cost;
    }
}

TEST(FramePace, CheapFramesAfterCostlyOnesBringThePaceBackSmoothly)
{
    NXFramePace pace;
    draw(pace, { { 50, 0.040 } });
    ASSERT_EQ(pace.getIntervalMs(), 167);
    std::vector<int> intervals;
    for (int frame = 0; frame < 30 && (intervals.empty() || intervals.back() > 33); ++frame)
    {
        pace.addFrameCost(0.001);
        intervals.push_back(pace.getIntervalMs());
    }
    EXPECT_EQ(intervals.back(), 33) << "back at full pace";
    // Over a few frames, never in one jump, and never back up while frames stay cheap: at the floor's
    // pace the way back takes under a second.
    EXPECT_GE(intervals.size(), 4u);
    EXPECT_LE(intervals.size(), 8u);
    for (size_t i = 1; i < intervals.size(); ++i)
        EXPECT_LE(intervals[i], intervals[i - 1]);
    EXPECT_GT(intervals.front(), 80) << "one cheap frame hardly moves the pace";
}
