#pragma once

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

}  // namespace larkspan
