#include "EventLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "Clock.h"

namespace larkspan {
namespace {
// How often the clock is read again while waiting; the clock, not the timer,
// decides when the wait ends.
constexpr int kWaitSliceMs = 50;

UserInputHold* installedHold = nullptr;

// The event loops inside a wait, with how many waits each is in (waits nest),
// and a count of wakes for waits without an event loop. A loop is woken only
// while it is listed, under the lock, so a thread that ends a wait never has
// its loop touched afterwards.
std::mutex waitersMutex;
std::condition_variable woken;
std::map<QAbstractEventDispatcher*, int> waitingLoops;
std::uint64_t wakes = 0;

std::chrono::milliseconds remaining(QDeadlineTimer deadline) {
    return std::chrono::milliseconds(deadline.remainingTime());
}

// Lists the calling thread's event loop for the wakes while it lives.
class ListedLoop {
public:
    explicit ListedLoop(QAbstractEventDispatcher* loop) : loop_(loop) {
        std::lock_guard lock(waitersMutex);
        ++waitingLoops[loop_];
    }
    ~ListedLoop() {
        std::lock_guard lock(waitersMutex);
        if (--waitingLoops[loop_] == 0) waitingLoops.erase(loop_);
    }
    ListedLoop(const ListedLoop&) = delete;
    ListedLoop& operator=(const ListedLoop&) = delete;

private:
    QAbstractEventDispatcher* loop_;
};

void waitWithoutEventLoop(const std::function<bool()>& finished, QDeadlineTimer deadline) {
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(waitersMutex);
            seen = wakes;
        }
        if (finished() || deadline.hasExpired()) return;
        std::unique_lock lock(waitersMutex);
        const auto wokenSince = [&] { return wakes != seen; };
        if (deadline.isForever())
            woken.wait(lock, wokenSince);
        else
            woken.wait_for(lock, remaining(deadline), wokenSince);
    }
}

}  // namespace

void SetUserInputHold(UserInputHold* hold) {
    installedHold = hold;
}

UserInputLeftForLater::UserInputLeftForLater() : hold_(installedHold) {
    if (hold_) hold_->hold();
}

UserInputLeftForLater::~UserInputLeftForLater() {
    if (hold_) hold_->release();
}

QEventLoop::ProcessEventsFlags UserInputLeftForLater::flags() const {
    return hold_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

void YieldToEventLoop() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double elapsedSinceTimeOfDay(double start, double now) {
    return now >= start ? now - start : now + kSecondsPerDay - start;
}

void WaitSeconds(double seconds, Clock& clock) {
    const double start = clock.secondsSinceMidnight();
    for (;;) {
        const double elapsed = elapsedSinceTimeOfDay(start, clock.secondsSinceMidnight());
        if (elapsed >= seconds) return;
        const int sliceMs =
            std::clamp(static_cast<int>(std::ceil((seconds - elapsed) * 1000.0)), 1, kWaitSliceMs);
        QEventLoop loop;
        QTimer::singleShot(sliceMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void WakeWaiters() {
    std::lock_guard lock(waitersMutex);
    ++wakes;
    for (const auto& [loop, waits] : waitingLoops) loop->wakeUp();
    woken.notify_all();
}

void WaitExcludingUserInput(const std::function<bool()>& finished, QDeadlineTimer deadline) {
    QAbstractEventDispatcher* const loop = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !loop) return waitWithoutEventLoop(finished, deadline);
    const ListedLoop listed(loop);
    // Wakes the loop when the deadline passes. A timer may fire a little early,
    // so it is set again until the deadline has passed.
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.setTimerType(Qt::PreciseTimer);
    const UserInputLeftForLater input;
    while (!finished() && !deadline.hasExpired()) {
        if (!deadline.isForever() && !alarm.isActive())
            alarm.start(std::max(remaining(deadline), std::chrono::milliseconds(1)));
        QCoreApplication::processEvents(input.flags() | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace larkspan
