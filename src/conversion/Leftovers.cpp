/*
 * Sorts recorded leftovers by whether a living process still owns them. One without a lock goes by
 * its process id on this host. One with a lock goes by whether that lock can be taken now; a taken
 * lock stays held until the EndedLeftovers object is destroyed.
 */
#include "Leftovers.h"

#include <QLockFile>
#include <QRegularExpression>

#include "platform/ProcessFigures.h"

namespace larkspan {

EndedLeftovers::EndedLeftovers(const std::vector<Leftover>& recorded) {
    for (const Leftover& leftover : recorded) {
        if (leftover.lock.isEmpty()) {
            if (!IsProcessRunning(leftover.processId)) found_.push_back(leftover);
            continue;
        }
        auto lock = std::make_unique<QLockFile>(leftover.lock);
        // Taken only from an owner that has ended on this host; never by age.
        lock->setStaleLockTime(0);
        // The lock is tried once and not waited for; one still held is skipped.
        if (!lock->tryLock(0)) continue;
        found_.push_back(leftover);
        locks_.push_back(std::move(lock));
    }
}

EndedLeftovers::~EndedLeftovers() = default;

QStringList OfficeStoreFileNames(const QStringList& names, qint64 officeProcessId) {
    // Without a known office, no name is matched.
    if (officeProcessId <= 0) return {};
    // For process 4321, the pattern matches "lu4321x7.tmp" but not "lu4321.tmp.bak".
    const QRegularExpression store(QStringLiteral("^lu%1[0-9a-z]*\\.tmp$").arg(officeProcessId));
    QStringList found;
    for (const QString& name : names)
        if (store.match(name).hasMatch()) found << name;
    return found;
}

}  // namespace larkspan
