#include "QuietWatch.h"

#include <algorithm>

#include "platform/ProcessFigures.h"

namespace larkspan {
void QuietWatch::start(const WorkSample& sample) {
    last_ = sample;
    quiet_ = {};
}

bool QuietWatch::isQuietTooLong(const WorkSample& sample) {
    if (limit_.count() <= 0 || !last_) return false;
    if (sample.progress != last_->progress) {
        start(sample);
        return false;
    }
    // Several threads may wait at once: whatever the office waited beyond the
    // time that passed counts as none of it quiet.
    const auto passed = sample.at - last_->at;
    const auto waited = sample.waited - last_->waited;
    quiet_ += std::max(std::chrono::nanoseconds{0}, passed - std::max(waited, {}));
    last_ = sample;
    return quiet_ >= limit_;
}

WorkSample SampleOfficeWork(qint64 pid, std::uint64_t reportedSteps) {
    WorkSample sample;
    sample.at = std::chrono::steady_clock::now().time_since_epoch();
    sample.progress = reportedSteps;
    if (pid <= 0) return sample;
    sample.progress += static_cast<std::uint64_t>(MinorPageFaults(pid));
    sample.waited = std::chrono::nanoseconds(RunQueueWaitNanoseconds(pid));
    return sample;
}

}  // namespace larkspan
