#include "TemporaryJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <map>
#include <set>

#include "conversion/Leftovers.h"
#include "conversion/office/OfficeLimits.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

const QString kJournalPrefix = QStringLiteral("temporaries-");
const QString kJournalSuffix = QStringLiteral(".list");
const QString kLockSuffix = QStringLiteral(".lock");

using Entries = JournalEntries;

// A journal lists the temporaries of one program's offices: a few lines.
constexpr qint64 kJournalBytesLimit = 16 * 1024 * 1024;

Entries readEntries(const QString& path) {
    const std::optional<QByteArray> bytes = ReadFileBytes(path, kJournalBytesLimit);
    return bytes ? ParseTemporaryJournal(*bytes) : Entries();
}

// The journal has to outlive a killed program, not a lost machine: it is
// replaced whole by a rename but not flushed to disk, which cost the office
// a few milliseconds of waiting on every file.
void writeEntries(const QString& path, const Entries& entries) {
    QByteArray bytes;
    // The name's own bytes: its text would lose those that are not UTF-8.
    for (const auto& [temporary, entry] : entries)
        bytes += NativePath(temporary).toPercentEncoding() + '\t' +
                 QByteArray::number(entry.officeProcessId) + '\t' +
                 QByteArray::number(entry.since.toMSecsSinceEpoch()) + '\n';
    // A journal that cannot be written leaves the last one: its temporaries
    // are still swept at the next start.
    ReplaceFile(path, bytes, Durability::kSurvivesProgram);
}

// The machine a process number is told on: the host, its boot (numbers come
// back after a restart), and this process's namespace (every pod of a cluster
// may run its command as number 3).
QString machineMark() {
    static const QString mark = [] {
        QByteArray seed = QSysInfo::machineHostName().toUtf8() + '\n';
        seed += ReadFileBytes(QStringLiteral("/proc/sys/kernel/random/boot_id"), 64)
                    .value_or(QByteArray()) +
                '\n';
        // Its link leads to the namespace's own inode.
        if (const auto space = StatusOf(QStringLiteral("/proc/self/ns/pid")))
            seed += QByteArray::number(space->device) + ':' + QByteArray::number(space->inode);
        return QString::fromLatin1(
            QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(12));
    }();
    return mark;
}

// A temporary whose run has ended, once no office may still store it.
void removeOlderThan(const QString& path, std::chrono::milliseconds age, const QDateTime& now) {
    const QDateTime written = ModificationTime(path);
    if (written.isValid() && written.msecsTo(now) > age.count())
        RemoveTemporaryWithCompanions(path, 0, written);
}

// ownOffices: the entries' offices are this program's, seen running by it;
// an ended program's office numbers may name anyone's process by now.
void removeAll(const Entries& entries, bool ownOffices) {
    for (const auto& [temporary, entry] : entries)
        RemoveTemporaryWithCompanions(temporary, ownOffices ? entry.officeProcessId : 0,
                                      entry.since);
}

}  // namespace

JournalEntries ParseTemporaryJournal(const QByteArray& bytes) {
    JournalEntries entries;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (fields.size() != 3) continue;
        entries[PathFromNative(QByteArray::fromPercentEncoding(fields[0]))] = {
            fields[1].toLongLong(), QDateTime::fromMSecsSinceEpoch(fields[2].toLongLong())};
    }
    return entries;
}

QString ProgramCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/larkspan");
}

void RemoveTemporaryWithCompanions(const QString& temporary, qint64 officeProcessId,
                                   const QDateTime& since) {
    RemoveFile(temporary);
    const QString folder = ExtractFolder(temporary);
    RemoveFile(folder + QStringLiteral(".~lock.") + ExtractFileName(temporary) + u'#');
    RemoveOfficeStoreFiles({folder, officeProcessId, since});
}

QString TemporaryNamePrefix(const QString& kind) {
    return QStringLiteral(".~larkspan-%1%2-%3-")
        .arg(kind.isEmpty() ? QString() : kind + u'-', machineMark())
        .arg(QCoreApplication::applicationPid());
}

void RemoveOfficeStoreFiles(const OfficeStoreFiles& files) {
    if (files.officeProcessId <= 0) return;
    for (const QString& name :
         OfficeStoreFileNames(ListFolder(files.folder), files.officeProcessId)) {
        const QString file = files.folder + name;
        // File times may be rounded down to the second.
        if (IsRegularFile(file) && ModificationTime(file).addSecs(1) >= files.since)
            RemoveFile(file);
    }
}

void SweepOrphanedTemporaries(const QString& folder) {
    // Ours, and the lock the office kept beside one of ours while storing it
    // (older than the temporary's last write, so not its companion by time).
    static const QRegularExpression temporary(
        QStringLiteral("^(?:\\.~lock\\.)?\\.~larkspan-(?:probe-)?([0-9a-f]{12})-(\\d+)-"
                       "[0-9a-f]{8}(?:\\.[^#]*)?#?$"));
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    // A process number tells a temporary's run only on the machine that made it.
    std::vector<Leftover> ofThisMachine;
    QStringList ofOtherMachines;
    for (const QString& name : ListFolder(prefix)) {
        const QRegularExpressionMatch match = temporary.match(name);
        const QString path = prefix + name;
        if (!match.hasMatch() || !IsRegularFile(path)) continue;
        if (match.captured(1) == machineMark())
            ofThisMachine.push_back({path, {}, match.captured(2).toLongLong()});
        else
            ofOtherMachines << path;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // Its office was sent away with it, and is gone within kKillWait.
    const EndedLeftovers ended(ofThisMachine);
    for (const Leftover& leftover : ended.found())
        removeOlderThan(leftover.path, OfficeLimits::kKillWait, now);
    for (const QString& path : ofOtherMachines)
        removeOlderThan(path, OfficeLimits::kUnseenTemporaryAge, now);
}

struct TemporaryJournal::Private {
    QMutex mutex;
    QString path;
    std::unique_ptr<QLockFile> lock;
    Entries entries;
};

TemporaryJournal& TemporaryJournal::forThisProgram() {
    static TemporaryJournal journal(ProgramCacheFolder());
    return journal;
}

TemporaryJournal::TemporaryJournal(const QString& folder) : d_(std::make_unique<Private>()) {
    QDir().mkpath(folder);
    d_->path = QStringLiteral("%1/%2%3-%4-%5%6")
                   .arg(folder, kJournalPrefix, QSysInfo::machineHostName())
                   .arg(QCoreApplication::applicationPid())
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                   .arg(kJournalSuffix);
    d_->lock = std::make_unique<QLockFile>(d_->path + kLockSuffix);
    d_->lock->setStaleLockTime(0);
    d_->lock->tryLock(0);
}

TemporaryJournal::~TemporaryJournal() {
    if (d_->entries.empty()) RemoveFile(d_->path);
    // A cache folder removed under the program (a test's) leaves no lock to remove.
    if (!PathExists(d_->path + kLockSuffix)) (void)d_->lock.release();
}

void TemporaryJournal::add(const QString& temporary, const QDateTime& since,
                           qint64 officeProcessId) {
    // A name no file can carry fails here, before the journal holds it.
    (void)NativePath(temporary);
    const QMutexLocker locker(&d_->mutex);
    d_->entries[temporary] = {officeProcessId, since};
    writeEntries(d_->path, d_->entries);
}

void TemporaryJournal::setWriter(const QString& temporary, qint64 officeProcessId) {
    const QMutexLocker locker(&d_->mutex);
    const auto entry = d_->entries.find(temporary);
    if (entry == d_->entries.end() || entry->second.officeProcessId == officeProcessId) return;
    entry->second.officeProcessId = officeProcessId;
    writeEntries(d_->path, d_->entries);
}

void TemporaryJournal::drop(const QString& temporary) {
    const QMutexLocker locker(&d_->mutex);
    if (d_->entries.erase(temporary) == 0) return;
    if (d_->entries.empty())
        RemoveFile(d_->path);
    else
        writeEntries(d_->path, d_->entries);
}

void TemporaryJournal::discardAll(bool officesEnded) {
    const QMutexLocker locker(&d_->mutex);
    removeAll(d_->entries, true);
    if (officesEnded) d_->entries.clear();
}

void TemporaryJournal::release() {
    const QMutexLocker locker(&d_->mutex);
    if (d_->entries.empty()) RemoveFile(d_->path);
    if (d_->lock) d_->lock->unlock();
}

void TemporaryJournal::sweepEnded(const QString& folder) {
    // A program that ended at once (the window's close) leaves its lock beside
    // an empty journal it already removed: those locks are swept as well.
    std::set<QString> journals;
    for (const QString& name :
         QDir(folder).entryList({kJournalPrefix + u'*' + kJournalSuffix,
                                 kJournalPrefix + u'*' + kJournalSuffix + kLockSuffix},
                                QDir::Files | QDir::Hidden))
        journals.insert(name.endsWith(kLockSuffix) ? name.chopped(kLockSuffix.size()) : name);
    std::vector<Leftover> recorded;
    for (const QString& name : journals) {
        const QString path = folder + u'/' + name;
        recorded.push_back({path, path + kLockSuffix});
    }
    // Their locks are held until every one is swept.
    const EndedLeftovers ended(recorded);
    for (const Leftover& journal : ended.found()) {
        removeAll(readEntries(journal.path), false);
        RemoveFile(journal.path);
    }
}

}  // namespace larkspan
