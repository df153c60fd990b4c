/*
 * Catches SIGINT, SIGTERM and SIGHUP with one handler that records the first signal and writes a
 * byte to a non-blocking pipe. A QSocketNotifier on the pipe's read end wakes the event loop,
 * which drains the pipe; the batch polls stopRequested between steps. A second signal restores the
 * default action and raises it again. The destructor puts the default handlers back.
 */
#include "StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace larkspan::cli {
namespace {

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t receivedSignal = 0;
int wakePipe[2] = {-1, -1};

void onStopSignal(int number) {
    if (receivedSignal != 0) {
        // Asked twice: no more waiting for a clean stop.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    receivedSignal = number;
    // The write may change errno, which the interrupted code may be about to read, so it is
    // restored.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    receivedSignal = 0;
    // The pipe is made once per process and kept; if it cannot be made, signals still set the flag
    // but nothing wakes the loop.
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    if (wakePipe[0] >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(wakePipe[0], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [] {
            char bytes[16];
            while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
            }
        });
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are resumed instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : kStopSignals) ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals() {
    for (const int number : kStopSignals) std::signal(number, SIG_DFL);
}

bool StopSignals::stopRequested() const {
    return receivedSignal != 0;
}

int StopSignals::signalNumber() const {
    return receivedSignal;
}

}  // namespace larkspan::cli
