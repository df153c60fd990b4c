/*
 * Runs office work on detached threads and keeps a count, shared by the whole program, of calls
 * not yet over, so that shutdown can wait for them. A call made with startAfter runs on the same
 * thread as the call before it, once that one ends. The count goes up when a call is started or
 * queued. It goes down when a call finishes or when a queued call is dropped. Waiting either
 * blocks on the call's condition variable or keeps processing Qt events until a check passes or
 * the deadline expires.
 */
#include "OfficeCall.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/EventLoop.h"

namespace larkspan {
namespace {

// runningCalls is guarded by runningMutex and counts every started or queued call not yet finished
// or dropped; waitForAllCalls waits for it to reach zero.
std::mutex runningMutex;
std::condition_variable runningChanged;
int runningCalls = 0;

std::chrono::milliseconds remaining(QDeadlineTimer deadline) {
    return std::chrono::milliseconds(deadline.remainingTime());
}

void countCallStarted() {
    std::lock_guard lock(runningMutex);
    ++runningCalls;
}

}  // namespace

std::shared_ptr<OfficeCall> OfficeCall::start(std::function<void()> work) {
    auto call = std::make_shared<OfficeCall>(QAbstractEventDispatcher::instance());
    countCallStarted();
    runOnNewThread(call, std::move(work));
    return call;
}

std::shared_ptr<OfficeCall> OfficeCall::startAfter(const std::shared_ptr<OfficeCall>& previous,
                                                   std::function<void()> work) {
    auto call = std::make_shared<OfficeCall>(QAbstractEventDispatcher::instance());
    countCallStarted();
    {
        std::lock_guard lock(previous->mutex_);
        // The check and the store share previous's lock with finish(), so the work is either
        // handed to previous's thread or started here, never lost between the two.
        if (!previous->done_) {
            previous->next_ = {call, std::move(work)};
            return call;
        }
    }
    runOnNewThread(call, std::move(work));
    return call;
}

void OfficeCall::runOnNewThread(std::shared_ptr<OfficeCall> call, std::function<void()> work) {
    std::thread([call = std::move(call), work = std::move(work)]() mutable {
        // One thread runs a call and then each call chained after it in turn, lowering the count
        // once per call.
        while (call) {
            std::exception_ptr error;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            // The work's objects are released here, before the waiter hears of the end.
            work = nullptr;
            Next next = call->finish(error);
            call = std::move(next.call);
            work = std::move(next.work);
            std::lock_guard lock(runningMutex);
            --runningCalls;
            runningChanged.notify_all();
        }
    }).detach();
}

OfficeCall::Next OfficeCall::finish(std::exception_ptr error) {
    Next next;
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        error_ = std::move(error);
        next = std::move(next_);
        next_ = {};
        doneChanged_.notify_all();
    }
    // The waiter is woken after the lock is released; it sees done_ already set.
    if (waiter_) waiter_->wakeUp();
    return next;
}

// Takes back a queued call that never started and lowers the count for it; returns false when
// nothing is queued.
bool OfficeCall::dropNext() {
    Next dropped;
    {
        std::lock_guard lock(mutex_);
        if (!next_.call) return false;
        dropped = std::exchange(next_, {});
    }
    std::lock_guard lock(runningMutex);
    --runningCalls;
    runningChanged.notify_all();
    return true;
}

bool OfficeCall::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

std::exception_ptr OfficeCall::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool OfficeCall::waitBlocking(QDeadlineTimer deadline) const {
    std::unique_lock lock(mutex_);
    // A forever deadline is waited for without a timeout, since its remaining time is not a usable
    // duration.
    if (deadline.isForever()) {
        doneChanged_.wait(lock, [this] { return done_; });
        return true;
    }
    return doneChanged_.wait_for(lock, remaining(deadline), [this] { return done_; });
}

bool OfficeCall::waitForAllCalls(QDeadlineTimer deadline) {
    std::unique_lock lock(runningMutex);
    return runningChanged.wait_for(lock, remaining(deadline), [] { return runningCalls == 0; });
}

void waitExcludingUserInput(const std::function<bool()>& finished, QDeadlineTimer deadline,
                            const OfficeCall* call) {
    // With no application or event dispatcher it blocks on the call instead, or returns at once
    // when there is no call.
    if (!QCoreApplication::instance() || !QAbstractEventDispatcher::instance()) {
        if (call) call->waitBlocking(deadline);
        return;
    }
    // Wakes the loop when the deadline passes; a call's end wakes it too. A timer
    // may fire a little early, so it is set again until the deadline has passed.
    QTimer alarm;
    alarm.setSingleShot(true);
    alarm.setTimerType(Qt::PreciseTimer);
    const UserInputLeftForLater input;
    // With 250 ms left the alarm is set for 250 ms; if it fires at 249, the deadline has not
    // passed, so it is set again for max(1, 1) = 1 ms.
    while (!finished() && !deadline.hasExpired()) {
        if (!deadline.isForever() && !alarm.isActive())
            alarm.start(std::max(remaining(deadline), std::chrono::milliseconds(1)));
        QCoreApplication::processEvents(input.flags() | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace larkspan
