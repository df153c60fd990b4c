/*
 * Reads the local time of day in seconds, and seeds a xorshift64* generator from that double's bit
 * pattern, mixed by XOR with a constant.
 */
#include "Clock.h"

#include <QTime>
#include <cstring>

namespace larkspan {

double SystemClock::secondsSinceMidnight() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void SystemRandom::seed(double secondsSinceMidnight) {
    unsigned long long bits = 0;
    std::memcpy(&bits, &secondsSinceMidnight, sizeof bits);
    state_ = bits ^ 0x9E3779B97F4A7C15ULL;
    // A zero state would never change under xorshift.
    if (state_ == 0) state_ = 1;
}

double SystemRandom::next() {
    // xorshift64*: plenty for a one-in-a-hundred draw.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const unsigned long long value = state_ * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(value >> 11) / 9007199254740992.0;  // 2^53
}

}  // namespace larkspan
