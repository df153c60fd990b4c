#include "OfficeProfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <cerrno>

#include "ProfileSettings.h"
#include "conversion/Leftovers.h"
#include "conversion/TemporaryJournal.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// What a new profile needs so that the office starts straight away: the office's
// version and build, read from its own installation (empty when unknown).
struct OfficeIdentity {
    QString version;
    QString build;
};

QString valueAfter(const QByteArray& text, const QByteArray& marker,
                   const QRegularExpression& pattern) {
    const qsizetype at = text.indexOf(marker);
    if (at < 0) return {};
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(text.mid(at, 200)));
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

OfficeIdentity officeIdentity(const QString& program) {
    static QMutex mutex;
    static QHash<QString, OfficeIdentity> identities;
    const QMutexLocker lock(&mutex);
    const auto known = identities.constFind(program);
    if (known != identities.cend()) return *known;
    const QDir folder = QFileInfo(program).dir();
    static const QRegularExpression version(
        QStringLiteral(R"(^<prop oor:name="ooSetupVersion">\s*<value>([0-9][0-9.]*)</value>)"));
    static const QRegularExpression build(QStringLiteral(R"(^\nbuildid=([^\r\n]+))"));
    OfficeIdentity identity{
        valueAfter(readAll(folder.filePath(QStringLiteral("../share/registry/main.xcd"))),
                   R"(<prop oor:name="ooSetupVersion">)", version),
        valueAfter(readAll(folder.filePath(QStringLiteral("versionrc"))), "\nbuildid=", build),
    };
    identities.insert(program, identity);
    return identity;
}

void writeNewFile(const QString& path, const QByteArray& bytes) {
    MakeFolders(ExtractFolder(path));
    WritableFile file(path, WritableFile::Opening::kNew);
    if (file.isOpen()) file.write(bytes);
}

// A new profile makes the office start twice (its extension cache is new) and run
// its graphics self-tests, which it repeats at every start until the profile
// records the office's version, something a headless office never does. Together
// that is most of a start. Unknown values are left out: the office then does both.
void seedProfile(const QString& profileFolder, const QString& program) {
    const OfficeIdentity identity = officeIdentity(program);
    writeNewFile(profileFolder + QStringLiteral("/user/registrymodifications.xcu"),
                 ProfileSettingsFile(identity.version));
    if (!identity.build.isEmpty())
        writeNewFile(profileFolder + QStringLiteral("/user/extensions/buildid"),
                     identity.build.toUtf8());
}

QString lockPathOf(const QString& profileFolder) {
    return profileFolder + QStringLiteral(".lock");
}

// A killed office's socket file would stay in the system's temporary folder
// for good: one more on every office killed at its time limit or by Ctrl-C.
void removeSingleInstancePipe(const QString& profileFolder) {
    QByteArray path;
    try {
        path = NativePath(SingleInstancePipePath(profileFolder));
    } catch (const Failure&) {
        return;  // no file can carry such a name
    }
    struct stat status {};
    if (::lstat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode))
        ::unlink(path.constData());
}

// The lock is the program's own file in its cache folder. QLockFile tells no
// errno: a refusal is one; anything else is the cache folder's own problem,
// when it could not be made.
int lockError(const QLockFile& lock, int folderError) {
    if (lock.error() == QLockFile::PermissionError) return EACCES;
    return folderError != 0 ? folderError : EIO;
}

// Profiles left by a Larkspan that was killed along with its office. A profile
// goes only when its lock, which names host and process, can be taken: an office
// that lives on another host sharing the folder, or in another process namespace
// of this one, keeps it.
void removeProfilesOfEndedLarkspans(const QString& profiles) {
    static const QRegularExpression profile(QStringLiteral("^office-.+$"));
    std::vector<Leftover> recorded;
    for (const QString& name : QDir(profiles).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!profile.match(name).hasMatch()) continue;
        const QString folder = profiles + u'/' + name;
        recorded.push_back({folder, lockPathOf(folder)});
    }
    const EndedLeftovers ended(recorded);
    for (const Leftover& leftover : ended.found()) {
        QDir(leftover.path).removeRecursively();
        removeSingleInstancePipe(leftover.path);
    }
}

}  // namespace

OfficeProfile::OfficeProfile() = default;

OfficeProfile::~OfficeProfile() = default;

void OfficeProfile::create(const QString& program, int officeNumber) {
    const QString profiles = ProgramCacheFolder();
    const int profilesError = MakeFolders(profiles);
    removeProfilesOfEndedLarkspans(profiles);
    // Host and a random part keep programs on machines sharing the folder apart.
    folder_ = QStringLiteral("%1/office-%2-%3-%4-%5")
                  .arg(profiles, QSysInfo::machineHostName())
                  .arg(QCoreApplication::applicationPid())
                  .arg(officeNumber)
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // The lock comes first: a profile without one is a leftover.
    lock_ = std::make_unique<QLockFile>(lockPathOf(folder_));
    lock_->setStaleLockTime(0);
    const QString failed = ProfileFolderNotMadeText(folder_);
    if (!lock_->tryLock(0)) throw FailureFromErrno(lockError(*lock_, profilesError), failed);
    if (const int error = MakeFolders(folder_); error != 0) throw FailureFromErrno(error, failed);
    seedProfile(folder_, program);
}

bool OfficeProfile::hasUserFolder() const {
    return !folder_.isEmpty() && QFileInfo(folder_ + QStringLiteral("/user")).isDir();
}

void OfficeProfile::remove() {
    if (folder_.isEmpty()) return;
    QDir(folder_).removeRecursively();
    removeSingleInstancePipe(folder_);
    folder_.clear();
    lock_.reset();
}

QString SingleInstancePipePath(const QString& profileFolder) {
    // LibreOffice names the pipe after an MD5 of the profile's URL as it was
    // given (-env:UserInstallation), taken over its UTF-16 code units in memory,
    // each byte in hex without a leading zero.
    const QString url = QUrl::fromLocalFile(profileFolder).toString(QUrl::FullyEncoded);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(url.utf16()), url.size() * 2),
        QCryptographicHash::Md5);
    QString hash;
    for (const char byte : digest) hash += QString::number(static_cast<uchar>(byte), 16);
    const char* folder = ::access(kPipeFolders[0], W_OK) == 0 ? kPipeFolders[0] : kPipeFolders[1];
    return PipeSocketPath(folder, QStringLiteral("SingleOfficeIPC_") + hash);
}

QString PipeSocketPath(const char* folder, const QString& pipeName) {
    return QStringLiteral("%1/OSL_PIPE_%2_%3")
        .arg(QLatin1String(folder))
        .arg(::getuid())
        .arg(pipeName);
}

}  // namespace larkspan
