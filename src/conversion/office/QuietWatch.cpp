#include "QuietWatch.h"

#include <QByteArray>
#include <QList>

#include "platform/Paths.h"

namespace larkspan {
namespace {

// The minor page faults of a process; 0 when they cannot be told.
qint64 minorFaults(qint64 pid) {
    if (pid <= 0) return 0;
    const auto read = ReadFileBytes(QStringLiteral("/proc/%1/stat").arg(pid), 4096);
    if (!read) return 0;
    const QByteArray& line = *read;
    // The fields after the program's name, which may hold spaces; the tenth
    // field of the line is the eighth of these.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields[7].toLongLong() : 0;
}

}  // namespace

void QuietWatch::start(std::uint64_t progress) {
    seen_ = progress;
    deadline_ = QDeadlineTimer(limit_);
}

bool QuietWatch::isQuietTooLong(std::uint64_t progress) {
    if (limit_.count() <= 0) return false;
    if (progress != seen_) {
        start(progress);
        return false;
    }
    return deadline_.hasExpired();
}

std::uint64_t OfficeProgress(qint64 pid, std::uint64_t reportedSteps) {
    return reportedSteps + static_cast<std::uint64_t>(minorFaults(pid));
}

}  // namespace larkspan
