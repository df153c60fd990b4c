#include "WorkFolder.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <cstring>
#include <vector>

#include "Leftovers.h"
#include "TemporaryJournal.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

QString lockPathOf(const QString& folder) {
    return folder + QStringLiteral(".lock");
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Those a killed run left: each goes only once its lock, which names host and
// process, can be taken, so a run on another host sharing the cache keeps its own.
void removeEnded(const QString& cache, const QString& kind) {
    const QRegularExpression name(QStringLiteral("^%1-.+$").arg(QRegularExpression::escape(kind)));
    std::vector<Leftover> recorded;
    ForEachEntry(cache, [&](const QString& entry, FileKind fileKind) {
        if (fileKind == FileKind::kFolder && name.match(entry).hasMatch())
            recorded.push_back({cache + u'/' + entry, lockPathOf(cache + u'/' + entry)});
    });
    const EndedLeftovers ended(recorded);
    for (const Leftover& leftover : ended.found()) RemoveFolderTree(leftover.path);
}

}  // namespace

WorkFolder::WorkFolder(const QString& kind) {
    const QString cache = ProgramCacheFolder();
    if (const int error = MakeFolders(cache); error != 0) {
        problem_ = QStringLiteral("%1 cannot be made: %2").arg(cache, reason(error));
        return;
    }
    removeEnded(cache, kind);
    // Host and a random part keep runs on machines sharing the cache apart.
    const QString path = QStringLiteral("%1/%2-%3-%4-%5")
                             .arg(cache, kind, QSysInfo::machineHostName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // The lock comes first: a folder without one is a leftover.
    lock_ = std::make_unique<QLockFile>(lockPathOf(path));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        problem_ = QStringLiteral("%1 cannot be locked").arg(lockPathOf(path));
        return;
    }
    folder_ = std::make_unique<PrivateFolder>(path);
    if (!folder_->isMade())
        problem_ = QStringLiteral("%1 cannot be made: %2").arg(path, reason(folder_->error()));
}

WorkFolder::~WorkFolder() {
    // The folder goes before its lock, so that no sweep meets it unlocked.
    folder_.reset();
    if (lock_) lock_->unlock();
}

const QString& WorkFolder::path() const {
    static const QString kNone;
    return folder_ ? folder_->path() : kNone;
}

}  // namespace larkspan
