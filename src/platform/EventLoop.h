#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

namespace larkspan {

class Clock;

// Lets the window handle what is pending: repaints, clicks, keys, drops.
void YieldToEventLoop();

// Waits until the given number of seconds has passed on the time-of-day clock,
// running the event loop meanwhile without burning CPU. The clock may pass
// midnight during the wait.
void WaitSeconds(double seconds, Clock& clock);

// Seconds from start to now on a time-of-day clock that may have passed midnight.
double elapsedSinceTimeOfDay(double start, double now);

// Office calls are waited for with user input left for later, yet closing the
// window must still end the program at once. Qt leaves a close request with the
// user input, so a window installs a hold instead: such a wait then runs every
// event and the hold keeps the user's input back until the wait is over.
class UserInputHold {
public:
    virtual ~UserInputHold() = default;
    // A wait begins; waits may nest.
    virtual void hold() = 0;
    // It is over: what was held goes on at the next chance.
    virtual void release() = 0;
};

// The hold of this program; none by default.
void SetUserInputHold(UserInputHold* hold);

// For a wait that leaves user input for later: the flags to run events with,
// valid while it lives.
class UserInputLeftForLater {
public:
    UserInputLeftForLater();
    ~UserInputLeftForLater();
    UserInputLeftForLater(const UserInputLeftForLater&) = delete;
    UserInputLeftForLater& operator=(const UserInputLeftForLater&) = delete;

    QEventLoop::ProcessEventsFlags flags() const;

private:
    UserInputHold* hold_;
};

// Runs the calling thread's events, leaving user input for later, until
// `finished` answers true or the deadline passes; for work done on other threads
// while a window keeps repainting. WakeWaiters() makes every such wait look again
// at once. Without an event loop it only sleeps until a wake or the deadline.
void WaitExcludingUserInput(const std::function<bool()>& finished, QDeadlineTimer deadline);

// Wakes every WaitExcludingUserInput under way; callable from any thread. Only
// threads that are waiting are touched, so an event loop that has ended is never.
void WakeWaiters();

}  // namespace larkspan
