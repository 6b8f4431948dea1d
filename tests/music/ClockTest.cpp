/*
 * Checks when a clock fires its hits and how it reacts to a host position that jumps.
 * CountingClock counts the calls of onHit that tick() makes, so the tests read timing from hits,
 * and read jumps from position and start after setPpqStart().
 */
#include "music/NXClock.h"
#include <gtest/gtest.h>

namespace
{
struct CountingClock : NXClock
{
    bool onHit() override
    {
        ++hits;
        // Moves on to the next event; the hit counts expected below rest on this step.
        eventIndex += 1.0;
        return false;
    }
    int hits = 0;
};
} // namespace

TEST(ClockTest, TickOnlyRunsWhileOn)
{
    CountingClock clock;
    double step = 0.25;
    EXPECT_FALSE(clock.tick());
    EXPECT_EQ(clock.position, 0.0);

    clock.turnOn(1.0, 1.0, &step, 2.0, true, false, true);
    EXPECT_EQ(clock.position, 2.0);
    clock.tick();
    EXPECT_EQ(clock.hits, 1) << "immediate: the first tick fires";
    for (int i = 0; i < 2; ++i)
        clock.tick();
    EXPECT_EQ(clock.hits, 1);
    // The fourth tick brings the position to 2.0 + 4 * 0.25 = 3.0, one whole unit past the start,
    // where the second hit is due.
    clock.tick();
    EXPECT_EQ(clock.hits, 2);

    clock.turnOff();
    clock.tick();
    EXPECT_EQ(clock.hits, 2);
}

TEST(ClockTest, OverdueEventsFireOnePerTick)
{
    CountingClock clock;
    double step = 0.01;
    clock.turnOn(1.0, 1.0, &step, 0.0, false, false, true);
    clock.setPpqStart(5.0); // a forward jump only moves the position
    EXPECT_EQ(clock.start, 0.0);
    // The jump leaves several events overdue at once, yet each tick delivers a single hit.
    for (int i = 0; i < 5; ++i)
        clock.tick();
    EXPECT_EQ(clock.hits, 5);
}

TEST(ClockTest, SetPpqStartKeepsThePhaseOnlyOnRealBackwardJumps)
{
    struct Case
    {
        double position, start, ppq;
        bool followHost;
        double expectedStart, expectedPosition;
    };
    const Case cases[] = {
        { 6.0, 2.0, 4.0, true, 0.0, 4.0 },    // jump back by 2: start moves with it
        { 4.05, 2.0, 4.0, true, 2.0, 4.0 },   // small correction: position only
        { 4.0, 2.0, 6.0, true, 2.0, 6.0 },    // forward jump: position only
        { 16.0, 0.0, 0.0, true, -16.0, 0.0 }, // loop wrap
        { 6.0, 2.0, 4.0, false, 2.0, 6.0 },   // not following the host
        { 4.1, 2.0, 4.0, true, 2.0, 4.0 },    // 0.1 is below the single-precision threshold
    };
    for (const auto& c : cases)
    {
        CountingClock clock;
        double step = 0.0;
        clock.turnOn(1.0, 1.0, &step, c.start, false, false, c.followHost);
        // Must follow turnOn(), which sets position to the start value.
        clock.position = c.position;
        clock.setPpqStart(c.ppq);
        // When start moves, position - start is kept: 6 - 2 = 4 becomes 4 - 0 = 4.
        EXPECT_NEAR(clock.start, c.expectedStart, 1e-12) << c.position << " -> " << c.ppq;
        EXPECT_NEAR(clock.position, c.expectedPosition, 1e-12) << c.position << " -> " << c.ppq;
    }
}
