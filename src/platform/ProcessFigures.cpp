/*
 * Reads a process's figures from its files under /proc, through ReadFileBytes and ForEachEntry,
 * and splits their fields at spaces. Each figure reader answers 0 for a non-positive number or for
 * a file it cannot read.
 */
#include "ProcessFigures.h"

#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <limits>

#include "Paths.h"

namespace larkspan {
namespace {

QString procFile(qint64 pid, const char* name) {
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}

}  // namespace

bool IsProcessRunning(qint64 pid) {
    // Checked before the cast, so a number beyond pid_t cannot wrap. Signal 0 only tests whether
    // the process exists; EPERM means it exists but belongs to another user.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

qint64 ResidentBytes(qint64 pid) {
    if (pid <= 0) return 0;
    const auto read = ReadFileBytes(procFile(pid, "statm"), 256);
    if (!read) return 0;
    const QList<QByteArray> fields = read->split(' ');
    if (fields.size() < 2) return 0;
    static const qint64 pageSize = ::sysconf(_SC_PAGESIZE);
    // The second statm field counts resident pages: 1000 pages of 4096 bytes give 4,096,000.
    return fields[1].toLongLong() * pageSize;
}

qint64 MinorPageFaults(qint64 pid) {
    if (pid <= 0) return 0;
    const auto read = ReadFileBytes(procFile(pid, "stat"), 4096);
    if (!read) return 0;
    const QByteArray& line = *read;
    // The fields after the program's name, which may hold spaces; the tenth
    // field of the line is the eighth of these.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields[7].toLongLong() : 0;
}

qint64 RunQueueWaitNanoseconds(qint64 pid) {
    if (pid <= 0) return 0;
    // The second figure of each thread's scheduler statistics.
    const QString tasks = procFile(pid, "task");
    qint64 waited = 0;
    // A thread whose file cannot be read adds nothing.
    ForEachEntry(tasks, [&](const QString& name, FileKind) {
        const auto read = ReadFileBytes(tasks + u'/' + name + QStringLiteral("/schedstat"), 256);
        if (!read) return;
        const QList<QByteArray> figures = read->trimmed().split(' ');
        if (figures.size() > 1) waited += figures[1].toLongLong();
    });
    return waited;
}

}  // namespace larkspan
