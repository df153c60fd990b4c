#pragma once

#include <QDeadlineTimer>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace larkspan {

// One piece of work on the office, run on a thread of its own so that the
// thread that asked for it can keep its window repainting while it waits; its
// end wakes the waits of platform/EventLoop. The work may outlive the wait (an
// office that hangs): it then owns everything it uses and its outcome is dropped.
class OfficeCall {
public:
    static std::shared_ptr<OfficeCall> start(std::function<void()> work);
    // Runs work on previous's thread as soon as previous ends, so that the office
    // is not kept waiting for the asking thread; at once on a thread of its own
    // when previous has ended already.
    static std::shared_ptr<OfficeCall> startAfter(const std::shared_ptr<OfficeCall>& previous,
                                                  std::function<void()> work);

    // Cancels the work given to start after this call, unless it has started;
    // answers whether it was cancelled. It will not run.
    bool cancelNext();

    bool isDone() const;
    // What the work threw; null when it succeeded or is still running.
    std::exception_ptr error() const;
    // Waits without an event loop; answers whether the call ended.
    bool waitBlocking(QDeadlineTimer deadline) const;

    // Waits, without an event loop, until every call has ended or the deadline passes.
    static bool waitForAllCalls(QDeadlineTimer deadline);

private:
    struct Next {
        std::shared_ptr<OfficeCall> call;
        std::function<void()> work;
    };
    static void runOnNewThread(std::shared_ptr<OfficeCall> call, std::function<void()> work);
    // Marks the call ended and hands over the call that was waiting for it, if any.
    Next finish(std::exception_ptr error);

    mutable std::mutex mutex_;
    mutable std::condition_variable doneChanged_;
    bool done_ = false;
    std::exception_ptr error_;
    Next next_;
};

}  // namespace larkspan
