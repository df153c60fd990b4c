#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>
#include <chrono>
#include <cstdint>

#include "OfficeLimits.h"

namespace larkspan {

// Tells an office that works from one that hangs, both burning processor time:
// it watches a figure that grows only while the office gets on with its work,
// and answers when the figure has stood still for the quiet limit.
class QuietWatch {
public:
    void setLimit(std::chrono::milliseconds limit) { limit_ = limit; }
    std::chrono::milliseconds limit() const { return limit_; }

    // A piece of work begins; `progress` is the figure now.
    void start(std::uint64_t progress);
    void stop() { deadline_ = QDeadlineTimer(QDeadlineTimer::Forever); }
    // Takes the figure now; answers whether it has not moved for the limit.
    bool isQuietTooLong(std::uint64_t progress);

private:
    std::chrono::milliseconds limit_ = OfficeLimits::kQuietLimit;
    std::uint64_t seen_ = 0;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
};

// What an office process has done so far: the steps of progress its loads
// reported, and the pages of memory it touched for the first time. Storing a
// Word file reports no steps until it ends, but the output grows in memory;
// an office that hangs loops in place and touches nothing new.
std::uint64_t OfficeProgress(qint64 pid, std::uint64_t reportedSteps);

}  // namespace larkspan
