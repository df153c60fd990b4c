/*
 * Runs each office call on a detached thread, and can chain a second call onto the same thread
 * right after the first. runningCalls counts every call from its start until it finishes or its
 * queued follow-up is cancelled, which lets waitForAllCalls wait for the detached threads. Each
 * call guards its done flag, error and queued next under its own mutex. finish publishes the end
 * and wakes blocking waiters through the condition variable and event-loop waiters through
 * WakeWaiters. It then hands the queued work back to the same thread.
 */
#include "OfficeCall.h"

#include <chrono>
#include <thread>

#include "platform/EventLoop.h"

namespace larkspan {
namespace {

std::mutex runningMutex;
std::condition_variable runningChanged;
// Calls started but not yet ended or cancelled; guarded by runningMutex.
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
    auto call = std::make_shared<OfficeCall>();
    // Counted before the thread exists, so waitForAllCalls cannot see zero while the work is about
    // to run.
    countCallStarted();
    runOnNewThread(call, std::move(work));
    return call;
}

std::shared_ptr<OfficeCall> OfficeCall::startAfter(const std::shared_ptr<OfficeCall>& previous,
                                                   std::function<void()> work) {
    auto call = std::make_shared<OfficeCall>();
    countCallStarted();
    {
        // done_ is checked and next_ is set under the same lock that finish takes. Either the work
        // is queued before finish collects it, or previous is seen as done; it cannot fall between
        // the two.
        std::lock_guard lock(previous->mutex_);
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
        // One thread serves a chain: after each work, finish returns the queued call, if any, and
        // the loop ends when there is none.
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
            // Decremented only after finish, so a call stays counted until its end is published.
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
    WakeWaiters();
    return next;
}

bool OfficeCall::cancelNext() {
    Next dropped;
    {
        std::lock_guard lock(mutex_);
        if (!next_.call) return false;
        // The dropped work is destroyed when dropped leaves scope, outside this call's lock. Since
        // it will never run, its count is given back here.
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
    if (deadline.isForever()) {
        // A forever deadline waits without any bound.
        doneChanged_.wait(lock, [this] { return done_; });
        return true;
    }
    return doneChanged_.wait_for(lock, remaining(deadline), [this] { return done_; });
}

bool OfficeCall::waitForAllCalls(QDeadlineTimer deadline) {
    std::unique_lock lock(runningMutex);
    return runningChanged.wait_for(lock, remaining(deadline), [] { return runningCalls == 0; });
}

}  // namespace larkspan
