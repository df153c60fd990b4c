#include "OfficeProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "NetworkIsolation.h"
#include "ProfileSettings.h"
#include "conversion/TemporaryJournal.h"
#include "platform/Failure.h"

namespace larkspan {
namespace {

const QString kProgramName = QStringLiteral("soffice.bin");
const QString kInstalledProgram =
    QStringLiteral(LARKSPAN_LIBREOFFICE_PROGRAM_DIR) + u'/' + kProgramName;
// Enough of the office's error output to explain why it ended.
constexpr qsizetype kErrorTailBytes = 2000;
constexpr int kKillWaitMs = 5000;

std::atomic<int> officeCounter{0};

// A launcher script is not the office: killing it leaves the office running.
QString programBeside(const QString& path) {
    const QFileInfo resolved(QFileInfo(path).canonicalFilePath());
    if (resolved.fileName() == kProgramName) return resolved.filePath();
    const QString beside = resolved.dir().filePath(kProgramName);
    return QFileInfo(beside).isFile() ? beside : resolved.filePath();
}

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
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) file.write(bytes);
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

QString profilesFolder() {
    return ProgramCacheFolder();
}

// The folders the UNO runtime tries in turn for its pipes' socket files.
const char* const kPipeFolders[] = {"/tmp", "/var/tmp"};

QString pipePath(const char* folder, const QString& pipeName) {
    return QStringLiteral("%1/OSL_PIPE_%2_%3")
        .arg(QLatin1String(folder))
        .arg(::getuid())
        .arg(pipeName);
}

void removeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) == 0 && S_ISSOCK(status.st_mode))
        ::unlink(name.constData());
}

// A killed office leaves its pipe's socket file behind.
void removePipeOfEndedOffice(const QString& pipeName) {
    for (const char* folder : kPipeFolders) removeSocket(pipePath(folder, pipeName));
}

// Whether the Larkspan of that process id has ended; never when it cannot be told.
bool hasEnded(const QString& pid) {
    return QFileInfo::exists(QStringLiteral("/proc/self")) &&
           pid.toLongLong() != QCoreApplication::applicationPid() &&
           !QFileInfo::exists(QStringLiteral("/proc/") + pid);
}

// Whether an office still listens on the socket file.
bool isListening(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) return true;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return true;
    const bool refused =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno == ECONNREFUSED;
    ::close(descriptor);
    return !refused;
}

QString lockPathOf(const QString& profileFolder) {
    return profileFolder + QStringLiteral(".lock");
}

// Profiles and pipes left by a Larkspan that was killed along with its office.
// A profile goes only when its lock, which names host and process, can be
// taken: an office that lives on another host sharing the folder, or in another
// process namespace of this one, keeps it. A pipe goes only when nobody listens.
void removeLeftoversOfEndedLarkspans(const QString& profiles) {
    static const QRegularExpression profile(QStringLiteral("^office-.+$"));
    for (const QString& name : QDir(profiles).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!profile.match(name).hasMatch()) continue;
        const QString folder = profiles + u'/' + name;
        QLockFile lock(lockPathOf(folder));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) continue;
        QDir(folder).removeRecursively();
        lock.unlock();
    }
    const QRegularExpression pipe(QStringLiteral("^OSL_PIPE_%1_larkspan-(\\d+)-").arg(::getuid()));
    for (const char* folder : kPipeFolders) {
        for (const QString& name : QDir(QLatin1String(folder)).entryList(QDir::System)) {
            const QRegularExpressionMatch match = pipe.match(name);
            const QString path = QLatin1String(folder) + u'/' + name;
            if (match.hasMatch() && hasEnded(match.captured(1)) && !isListening(path))
                removeSocket(path);
        }
    }
}

}  // namespace

OfficeProcess::OfficeProcess() = default;

OfficeProcess::~OfficeProcess() {
    kill();
    removeProfile();
}

QString OfficeProcess::findProgram() {
    const QString overridden = qEnvironmentVariable("LARKSPAN_SOFFICE");
    if (!overridden.isEmpty()) {
        if (!QFileInfo(overridden).isFile())
            throw Failure(FailureNumber::kCannotCreateObject,
                          QStringLiteral("The office program %1 named by LARKSPAN_SOFFICE "
                                         "does not exist.")
                              .arg(overridden));
        return programBeside(overridden);
    }
    for (const QString& launcher : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString path = QStandardPaths::findExecutable(launcher);
        if (!path.isEmpty()) return programBeside(path);
    }
    if (QFileInfo(kInstalledProgram).isFile()) return kInstalledProgram;
    throw Failure(FailureNumber::kCannotCreateObject,
                  QStringLiteral("No office program was found: install LibreOffice or name "
                                 "its soffice.bin in LARKSPAN_SOFFICE."));
}

void OfficeProcess::start() {
    program_ = findProgram();
    const qint64 pid = QCoreApplication::applicationPid();
    const int number = ++officeCounter;
    if (profileFolder_.isEmpty()) {
        const QString folder = profilesFolder();
        QDir().mkpath(folder);
        removeLeftoversOfEndedLarkspans(folder);
        // Host and a random part keep programs on machines sharing the folder apart.
        profileFolder_ = QStringLiteral("%1/office-%2-%3-%4-%5")
                             .arg(folder, QSysInfo::machineHostName())
                             .arg(pid)
                             .arg(number)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The lock comes first: a profile without one is a leftover.
        profileLock_ = std::make_unique<QLockFile>(lockPathOf(profileFolder_));
        profileLock_->setStaleLockTime(0);
        if (!profileLock_->tryLock(0) || !QDir().mkpath(profileFolder_))
            throw Failure(FailureNumber::kPathNotFound,
                          QStringLiteral("The office profile folder %1 could not be made.")
                              .arg(profileFolder_));
        seedProfile(profileFolder_, program_);
    }
    // The random part keeps a stale pipe of an earlier process with the same id apart.
    pipeName_ = QStringLiteral("larkspan-%1-%2-%3")
                    .arg(pid)
                    .arg(number)
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    launch();
}

void OfficeProcess::startAgain() {
    launch();
}

void OfficeProcess::launch() {
    kill();
    errorTail_.clear();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program_);
    process_->setArguments({
        QStringLiteral("--headless"),
        QStringLiteral("--invisible"),
        QStringLiteral("--norestore"),
        QStringLiteral("--nologo"),
        QStringLiteral("--nodefault"),
        QStringLiteral("--nolockcheck"),
        QStringLiteral("-env:UserInstallation=") +
            QUrl::fromLocalFile(profileFolder_).toString(QUrl::FullyEncoded),
        QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName_),
    });
    // Our own UNO set-up must not steer the office's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    if (temporaryInProfile_) {
        const QString temporary = profileFolder_ + QStringLiteral("/tmp");
        QDir().mkpath(temporary);
        environment.insert(QStringLiteral("TMPDIR"), temporary);
    }
    process_->setProcessEnvironment(environment);
    process_->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process_.get(), &QProcess::readyReadStandardError, process_.get(), [this] {
        errorTail_ += process_->readAllStandardError();
        if (errorTail_.size() > kErrorTailBytes) errorTail_ = errorTail_.right(kErrorTailBytes);
    });
    // The office dies with the thread that started it, even when Larkspan is killed.
    const pid_t parent = ::getpid();
    const NetworkIsolation isolation = NetworkIsolation::forThisSystem();
    process_->setChildProcessModifier([parent, ownGroup = ownProcessGroup_, isolation] {
        if (ownGroup) ::setpgid(0, 0);
        // Before the death signal: a change of credentials would clear it.
        if (!isolation.enter()) ::_exit(1);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
    });
    process_->start();
    if (!process_->waitForStarted())
        throw Failure(FailureNumber::kCannotCreateObject,
                      QStringLiteral("The office program %1 could not be started: %2")
                          .arg(program_, process_->errorString()));
}

bool OfficeProcess::isRunning() const {
    if (!process_ || process_->state() == QProcess::NotRunning) return false;
    // Notices an end that the event loop has not delivered yet.
    return !process_->waitForFinished(0);
}

bool OfficeProcess::endedAskingForRestart() const {
    constexpr int kRestartRequested = 81;
    return process_ && process_->state() == QProcess::NotRunning &&
           process_->exitStatus() == QProcess::NormalExit &&
           process_->exitCode() == kRestartRequested;
}

QString OfficeProcess::endDescription() const {
    if (!process_) return {};
    QString description = process_->exitStatus() == QProcess::CrashExit
                              ? QStringLiteral("The office program %1 crashed.").arg(program_)
                              : QStringLiteral("The office program %1 ended with exit code %2.")
                                    .arg(program_)
                                    .arg(process_->exitCode());
    const QString output =
        QString::fromLocal8Bit(errorTail_ + process_->readAllStandardError()).trimmed();
    if (!output.isEmpty()) description += u' ' + output;
    return description;
}

void OfficeProcess::kill() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(kKillWaitMs);
    }
    if (process_->state() == QProcess::NotRunning) removePipeOfEndedOffice(pipeName_);
}

void OfficeProcess::removeProfile() {
    if (profileFolder_.isEmpty() || isRunning()) return;
    QDir(profileFolder_).removeRecursively();
    profileFolder_.clear();
    profileLock_.reset();
}

bool OfficeProcess::hasProfile() const {
    return !profileFolder_.isEmpty() && QFileInfo(profileFolder_ + QStringLiteral("/user")).isDir();
}

qint64 OfficeProcess::processId() const {
    return process_ ? process_->processId() : 0;
}

}  // namespace larkspan
