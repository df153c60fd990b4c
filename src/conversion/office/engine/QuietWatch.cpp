#include "QuietWatch.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

#include "platform/Paths.h"

namespace larkspan {
namespace {

// The minor page faults of a process; 0 when they cannot be told.
qint64 minorFaults(qint64 pid) {
    const auto read = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    if (!read) return 0;
    const QByteArray& line = *read;
    // The fields after the program's name, which may hold spaces; the tenth
    // field of the line is the eighth of these.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields[7].toLongLong() : 0;
}

// The time a process's threads spent runnable but waiting for a processor, in
// nanoseconds: the second figure of each thread's scheduler statistics. 0 when
// the kernel keeps none.
qint64 runQueueWait(qint64 pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    qint64 waited = 0;
    ForEachEntry(tasks, [&](const QString& name, FileKind) {
        const auto read = ReadFileBytes(tasks + u'/' + name + QStringLiteral("/schedstat"), 256);
        if (!read) return;
        const QList<QByteArray> figures = read->trimmed().split(' ');
        if (figures.size() > 1) waited += figures[1].toLongLong();
    });
    return waited;
}

}  // namespace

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
    sample.progress += static_cast<std::uint64_t>(minorFaults(pid));
    sample.waited = std::chrono::nanoseconds(runQueueWait(pid));
    return sample;
}

}  // namespace larkspan
