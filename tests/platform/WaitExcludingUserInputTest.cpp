#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/EventLoop.h"

namespace larkspan {
namespace {

using namespace std::chrono_literals;

// Work on another thread ends a wait as it ends, not at the deadline: the
// worker starts from inside the wait, so the wait is asleep in its event loop.
TEST(WaitExcludingUserInput, EndsWhenAnotherThreadWakesIt) {
    std::atomic<bool> done{false};
    std::thread worker;
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
            done = true;
            WakeWaiters();
        });
    });
    const QDeadlineTimer deadline(60s);
    WaitExcludingUserInput([&] { return done.load(); }, deadline);
    if (worker.joinable()) worker.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(deadline.hasExpired());
}

TEST(WaitExcludingUserInput, EndsAtTheDeadlineWhenNothingHappens) {
    const QDeadlineTimer deadline(20ms);
    WaitExcludingUserInput([] { return false; }, deadline);
    EXPECT_TRUE(deadline.hasExpired());
}

}  // namespace
}  // namespace larkspan
