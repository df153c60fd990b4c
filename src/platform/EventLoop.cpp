#include "EventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "Clock.h"

namespace larkspan {
namespace {
// How often the clock is read again while waiting; the clock, not the timer,
// decides when the wait ends.
constexpr int kWaitSliceMs = 50;

UserInputHold* installedHold = nullptr;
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

}  // namespace larkspan
