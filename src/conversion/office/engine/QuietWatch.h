#pragma once

#include <QtGlobal>
#include <chrono>
#include <cstdint>
#include <optional>

#include "conversion/office/OfficeLimits.h"

namespace larkspan {

// What is known of an office's work at one moment.
struct WorkSample {
    // Grows only while the office gets on with its work.
    std::uint64_t progress = 0;
    // A steady clock's reading.
    std::chrono::nanoseconds at{0};
    // How long the office's threads have waited, in all, for a processor.
    std::chrono::nanoseconds waited{0};
};

// Tells an office that works from one that hangs, both burning processor time:
// it watches a figure that grows only while the office gets on with its work,
// and answers when the figure has stood still for the quiet limit. Time the
// office spent waiting for a processor is not quiet time: on a loaded machine
// an office that works slowly is not hung.
class QuietWatch {
public:
    void setLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    std::chrono::milliseconds limit() const { return limit_; }

    // A piece of work begins.
    void start(const WorkSample& sample);
    void stop() { last_.reset(); }
    // Takes a sample; answers whether the figure has not moved for the limit.
    bool isQuietTooLong(const WorkSample& sample);
    // The quiet time counted so far.
    std::chrono::nanoseconds quietTime() const { return quiet_; }

private:
    std::chrono::milliseconds limit_ = OfficeLimits::kQuietLimit;
    std::optional<WorkSample> last_;
    std::chrono::nanoseconds quiet_{0};
};

// What an office process has done so far: the steps of progress it reported
// (its loads and stores, and our own collector's walks), and the pages of
// memory it touched for the first time. Storing a Word file reports no steps
// until it ends, but the output grows in memory; an office that hangs loops in
// place and touches nothing new. Measured on a 166 KB manual whose layout
// takes minutes of processor time: its longest stretch without a new page was
// 8.6 s of processor time, while a hung office touched none for minutes. An
// office that converted other documents first reuses their memory: the same
// layout then touched no new page for 64 s, which is why such an office's file
// gets one more try on a fresh office (OfficeOutcome::worthAFreshOffice).
WorkSample SampleOfficeWork(qint64 pid, std::uint64_t reportedSteps);

}  // namespace larkspan
