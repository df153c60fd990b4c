#include <gtest/gtest.h>

#include <QTimer>

#include "platform/EventLoop.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

TEST(WaitSeconds, EndsAfterMidnightWithoutWaitingADay) {
    // Every read of the clock moves it a quarter second on.
    test::FakeClock clock(86399.5, 0.25);
    WaitSeconds(2.0, clock);
    // Start 86399.5; it must stop at the first reading at or past 1.5 after midnight.
    const double last = 86399.5 + 0.25 * (clock.reads - 1) - kSecondsPerDay;
    EXPECT_DOUBLE_EQ(last, 1.5);
}

TEST(WaitSeconds, ElapsedTimeAcrossMidnight) {
    EXPECT_DOUBLE_EQ(elapsedSinceTimeOfDay(86399.5, 1.5), 2.0);
    EXPECT_DOUBLE_EQ(elapsedSinceTimeOfDay(100.0, 101.25), 1.25);
    EXPECT_DOUBLE_EQ(elapsedSinceTimeOfDay(100.0, 100.0), 0.0);
}

TEST(WaitSeconds, RunsEventsWhileItWaits) {
    SystemClock clock;
    bool handled = false;
    QTimer::singleShot(10, [&] { handled = true; });
    WaitSeconds(0.2, clock);
    EXPECT_TRUE(handled);
}

}  // namespace
}  // namespace larkspan
