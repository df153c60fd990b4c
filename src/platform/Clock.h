#pragma once

namespace larkspan {

inline constexpr double kSecondsPerDay = 86400.0;

// The time-of-day clock: seconds since local midnight, with fractions.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double secondsSinceMidnight() = 0;
};

class SystemClock : public Clock {
public:
    double secondsSinceMidnight() override;
};

// A random generator seeded from the time of day.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(double secondsSinceMidnight) = 0;
    // 0 <= r < 1
    virtual double next() = 0;
};

class SystemRandom : public RandomSource {
public:
    void seed(double secondsSinceMidnight) override;
    double next() override;

private:
    unsigned long long state_ = 0x2545F4914F6CDD1DULL;
};

}  // namespace larkspan
