/*
 * Finds, starts and ends one headless office process. start() picks the program, makes the profile
 * on the first call only (and then clears socket files of ended runs), takes a fresh pipe name and
 * calls launch(). launch() kills any earlier process and starts a new QProcess whose child gets
 * its own process group, network isolation and a kill signal tied to its parent; startAgain()
 * relaunches on the same pipe and profile. kill() waits for the process to go before it deletes
 * the pipe's socket files, and the last bytes of error output are kept for endDescription().
 */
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
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "NetworkIsolation.h"
#include "conversion/Leftovers.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

const QString kProgramName = QStringLiteral("soffice.bin");
const QString kInstalledProgram =
    QStringLiteral(LARKSPAN_LIBREOFFICE_PROGRAM_DIR) + u'/' + kProgramName;
// Enough of the office's error output to explain why it ended.
constexpr qsizetype kErrorTailBytes = 2000;

// Counts offices started in this process; its number goes into the pipe name and the profile
// folder name, so two offices of one process get different names.
std::atomic<int> officeCounter{0};

// A launcher script is not the office: killing it leaves the office running.
QString programBeside(const QString& path) {
    // canonicalFilePath follows links, so a link to a launcher script in a program folder gives
    // that folder's soffice.bin when it exists, and the script itself otherwise.
    const QFileInfo resolved(QFileInfo(path).canonicalFilePath());
    if (resolved.fileName() == kProgramName) return resolved.filePath();
    const QString beside = resolved.dir().filePath(kProgramName);
    return QFileInfo(beside).isFile() ? beside : resolved.filePath();
}

void removeSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // lstat does not follow a link, and only a socket is unlinked, so a regular file or link of
    // that name stays.
    struct stat status {};
    if (::lstat(name.constData(), &status) == 0 && S_ISSOCK(status.st_mode))
        ::unlink(name.constData());
}

// A killed office leaves its pipe's socket file behind.
void removePipeOfEndedOffice(const QString& pipeName) {
    for (const char* folder : kPipeFolders) removeSocket(PipeSocketPath(folder, pipeName));
}

// Whether an office still listens on the socket file.
bool isListening(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A path too long for sun_path, like a socket that cannot be made, counts as listening, so the
    // file is kept.
    if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) return true;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return true;
    // Only a refused connect means nobody listens; a connect that succeeds, or fails for any other
    // reason, keeps the file.
    const bool refused =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
        errno == ECONNREFUSED;
    ::close(descriptor);
    return !refused;
}

// Pipes left by a Larkspan that was killed along with its office; only those
// nobody listens on.
void removePipesOfEndedLarkspans() {
    // Matches this user's pipes named larkspan-<pid>-, and records the pid as the leftover's
    // process. QDir::System is what lists socket files.
    const QRegularExpression pipe(QStringLiteral("^OSL_PIPE_%1_larkspan-(\\d+)-").arg(::getuid()));
    std::vector<Leftover> recorded;
    for (const char* folder : kPipeFolders) {
        for (const QString& name : QDir(QLatin1String(folder)).entryList(QDir::System)) {
            const QRegularExpressionMatch match = pipe.match(name);
            if (match.hasMatch())
                recorded.push_back(
                    {QLatin1String(folder) + u'/' + name, {}, match.captured(1).toLongLong()});
        }
    }
    // Each pipe that EndedLeftovers reports is still probed with a connect, and removed only when
    // the connect is refused.
    const EndedLeftovers ended(recorded);
    for (const Leftover& leftover : ended.found())
        if (!isListening(leftover.path)) removeSocket(leftover.path);
}

}  // namespace

OfficeProcess::OfficeProcess() = default;

// Kill comes first because removeProfile() leaves the profile alone while the process still runs.
OfficeProcess::~OfficeProcess() {
    kill();
    removeProfile();
}

QString OfficeProcess::findProgram() {
    // A set LARKSPAN_SOFFICE wins outright: a path that is not a file throws rather than falling
    // back to PATH.
    const QString overridden = qEnvironmentVariable("LARKSPAN_SOFFICE");
    if (!overridden.isEmpty()) {
        if (!QFileInfo(overridden).isFile())
            throw Failure(FailureNumber::kCannotCreateObject, NamedProgramMissingText(overridden));
        return programBeside(overridden);
    }
    for (const QString& launcher : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString path = QStandardPaths::findExecutable(launcher);
        if (!path.isEmpty()) return programBeside(path);
    }
    if (QFileInfo(kInstalledProgram).isFile()) return kInstalledProgram;
    throw Failure(FailureNumber::kCannotCreateObject, ProgramNotFoundText());
}

void OfficeProcess::start() {
    program_ = findProgram();
    const qint64 pid = QCoreApplication::applicationPid();
    const int number = ++officeCounter;
    // Later start() calls keep the first profile and only take a new pipe name, so the office's
    // first-start set-up is not repeated.
    if (!profile_.isCreated()) {
        profile_.create(program_, number);
        removePipesOfEndedLarkspans();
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
    // With startAgain() the pipe name is the same, so the old process and its socket file must be
    // gone before the new one listens.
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
            QUrl::fromLocalFile(profile_.folder()).toString(QUrl::FullyEncoded),
        QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipeName_),
    });
    // Our own UNO set-up must not steer the office's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("URE_BOOTSTRAP"));
    // Temporary files land inside the profile, so removing the profile removes them too.
    const QString temporary = profile_.folder() + QStringLiteral("/tmp");
    MakeFolders(temporary);
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    process_->setProcessEnvironment(environment);
    process_->setStandardOutputFile(QProcess::nullDevice());
    // For example, 1500 kept bytes plus 800 new ones make 2300, which is cut to the last 2000. The
    // connection ends with the QProcess it is tied to.
    QObject::connect(process_.get(), &QProcess::readyReadStandardError, process_.get(), [this] {
        errorTail_ += process_->readAllStandardError();
        if (errorTail_.size() > kErrorTailBytes) errorTail_ = errorTail_.right(kErrorTailBytes);
    });
    // The office dies with the thread that started it, even when Larkspan is killed.
    const pid_t parent = ::getpid();
    // The pid and the isolation are taken here in the parent, because the modifier runs in the
    // child between fork and exec.
    const NetworkIsolation isolation = NetworkIsolation::forThisSystem();
    process_->setChildProcessModifier([parent, isolation] {
        ::setpgid(0, 0);
        // Before the death signal: a change of credentials would clear it.
        if (!isolation.enter()) ::_exit(1);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Covers a parent that died before prctl took effect, whose death signal would never come.
        if (::getppid() != parent) ::_exit(1);
    });
    process_->start();
    // On failure the QProcess is kept, so a later kill() or endDescription() still sees it.
    if (!process_->waitForStarted(OfficeLimits::kProcessStartWait.count()))
        throw Failure(FailureNumber::kCannotCreateObject,
                      ProgramNotStartedText(program_, process_->errorString()));
}

bool OfficeProcess::isRunning() const {
    if (!process_ || process_->state() == QProcess::NotRunning) return false;
    // Notices an end that the event loop has not delivered yet.
    return !process_->waitForFinished(0);
}

bool OfficeProcess::endedAskingForRestart() const {
    // Only a normal exit with this code counts; a crash or any other code is an ordinary end.
    constexpr int kRestartRequested = 81;
    return process_ && process_->state() == QProcess::NotRunning &&
           process_->exitStatus() == QProcess::NormalExit &&
           process_->exitCode() == kRestartRequested;
}

QString OfficeProcess::endDescription() const {
    if (!process_) return {};
    // The crash text or the exit-code text is followed by the kept error tail plus any error
    // output not yet read.
    QString description = process_->exitStatus() == QProcess::CrashExit
                              ? ProgramCrashedText(program_)
                              : ProgramExitCodeText(program_, process_->exitCode());
    const QString output =
        QString::fromLocal8Bit(errorTail_ + process_->readAllStandardError()).trimmed();
    if (!output.isEmpty()) description += u' ' + output;
    return description;
}

void OfficeProcess::kill() {
    if (!process_) return;
    // Waits at most kKillWait; a process still not gone keeps its socket file, which is removed
    // only once the process is NotRunning.
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(
            static_cast<int>(std::chrono::milliseconds(OfficeLimits::kKillWait).count()));
    }
    if (process_->state() == QProcess::NotRunning) removePipeOfEndedOffice(pipeName_);
}

void OfficeProcess::removeProfile() {
    if (!isRunning()) profile_.remove();
}

bool OfficeProcess::hasProfile() const {
    return profile_.hasUserFolder();
}

// 0 when no process was ever launched.
qint64 OfficeProcess::processId() const {
    return process_ ? process_->processId() : 0;
}

}  // namespace larkspan
