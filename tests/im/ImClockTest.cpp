/*
 * Checks timers on two clocks: a manual one that moves only when the test advances it, and the
 * system one, which needs a running event loop. Callbacks record the time they see, so the lists
 * show both order and due time.
 */
#include <gtest/gtest.h>

#include "im/ImClock.h"
#include "support/TestUtil.h"

namespace {

TEST(ManualImClockTest, FiresDueTimersInTimeOrderAndSkipsCancelledOnes)
{
    ManualImClock clock(1000);
    QStringList fired;
    clock.startTimer(300, [&] { fired << QStringLiteral("c@%1").arg(clock.nowMs()); });
    const auto cancelled = clock.startTimer(100, [&] { fired << "cancelled"; });
    clock.startTimer(200, [&] {
        fired << QStringLiteral("b@%1").arg(clock.nowMs());
        clock.startTimer(50, [&] { fired << QStringLiteral("nested@%1").arg(clock.nowMs()); });
    });
    clock.cancelTimer(cancelled);

    // This stops at 1249, one short of the nested timer, which was started at 1200 for 50 ms.
    clock.advance(249);
    EXPECT_EQ(fired, QStringList{"b@1200"});
    clock.advance(1);
    EXPECT_EQ(fired, (QStringList{"b@1200", "nested@1250"}));
    // The clock ends at 2250, yet c sees its own due time, 1300.
    clock.advance(1000);
    EXPECT_EQ(fired, (QStringList{"b@1200", "nested@1250", "c@1300"}));
    EXPECT_EQ(clock.nowMs(), 2250);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(SystemImClockTest, RunsATimerOnTheEventLoopAndCancels)
{
    ImClock &clock = ImClock::system();
    bool fired = false;
    bool cancelledFired = false;
    clock.startTimer(0, [&] { fired = true; });
    clock.cancelTimer(clock.startTimer(0, [&] { cancelledFired = true; }));
    EXPECT_TRUE(waitUntil([&] { return fired; }));
    EXPECT_FALSE(cancelledFired);
}

} // namespace
