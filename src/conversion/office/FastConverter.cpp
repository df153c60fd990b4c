/*
 * Runs conversions to Word 97 through one office process that the caller advances by polling.
 * start launches the process and an OfficeCall that connects a session; poll moves kStarting to
 * kReady once connected. convert moves kReady to kConverting, and poll hands back an Outcome when
 * that call ends or fails, the process goes, or the time limit passes. A process that has loaded
 * documentsPerOffice_ documents, or that ended, is retired and restarted between documents. Failed
 * starts are retried until kStartAttempts, after which the converter stays kFailed with failure_
 * set.
 */
#include "FastConverter.h"

#include <QFileInfo>
#include <QUrl>

#include "LibreOfficeAutomation.h"
#include "OfficeCall.h"
#include "OfficeProcess.h"
#include "UnoSession.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// Every output is written with this filter, whatever the input filter.
const QString kWord97Filter = QStringLiteral("MS Word 97");
// How often an office may ask to be started once more before it counts as failing.
constexpr int kMaxRestartRequests = 2;
// How long a dropped connection is given to reach the call, with its message.
constexpr auto kDropGrace = std::chrono::seconds(1);
// How long an office that was asked to end is given to be gone.
constexpr auto kEndGrace = std::chrono::seconds(5);

QString fileUrl(const QString& path) {
    return FileUrl(path);
}

// 90000 ms gives "90", and 1500 ms gives "1.5".
QString secondsText(std::chrono::milliseconds duration) {
    return QString::number(static_cast<double>(duration.count()) / 1000.0);
}

// Rethrowing recovers the message: a Failure's description, a standard exception's what() in the
// local 8-bit encoding, or a fixed text for anything else.
QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

}  // namespace

FastConverter::FastConverter(std::chrono::milliseconds timeLimit)
    : timeLimit_(timeLimit),
      documentsPerOffice_(LibreOfficeAutomation::kDocumentsPerOffice),
      process_(std::make_unique<OfficeProcess>()) {
    process_->setOwnProcessGroup(true);
    process_->setTemporaryFolderInProfile(true);
}

// kill also sets the abandoned flag, so a connection still being tried is given up.
FastConverter::~FastConverter() {
    kill();
}

void FastConverter::start() {
    // Restart requests are counted afresh for each start; failedStarts_ is not, so repeated
    // failures add up to kStartAttempts.
    restartRequests_ = 0;
    try {
        UnoSession::prepare();
        process_->start();
    } catch (const Failure& failure) {
        startFailed(failure.description());
        return;
    }
    launch();
}

void FastConverter::launch() {
    // A new flag and session slot for each launch: a call given up earlier still holds the old
    // ones, so it can neither fill the new slot nor be revived.
    abandoned_ = std::make_shared<std::atomic<bool>>(false);
    connected_ = std::make_shared<std::shared_ptr<UnoSession>>();
    call_ = OfficeCall::start(
        [pipe = process_->pipeName(), abandoned = abandoned_, connected = connected_] {
            *connected = UnoSession::connect(pipe, [abandoned] { return !*abandoned; });
        });
    state_ = State::kStarting;
    deadline_ = QDeadlineTimer(kStartTimeLimit);
}

void FastConverter::startFailed(const QString& description) {
    kill();
    // failedStarts_ resets only on a connection in poll; with a kStartAttempts of 3, the third
    // failure in a row ends in kFailed instead of another start.
    if (++failedStarts_ >= kStartAttempts) {
        state_ = State::kFailed;
        failure_ = description;
        return;
    }
    start();
}

void FastConverter::restart() {
    kill();
    start();
}

void FastConverter::kill() {
    if (abandoned_) *abandoned_ = true;
    process_->kill();
    session_.reset();
    call_.reset();
    // kFailed survives kill, so a failed converter stays failed; the endless deadline means
    // nothing expires while idle.
    if (state_ != State::kFailed) state_ = State::kIdle;
    deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
}

void FastConverter::convert(const QString& source, const QString& temporaryTarget,
                            const QString& inputFilter) {
    Q_ASSERT(state_ == State::kReady);
    // Counted as the load begins, so the check in hasNews sees this document once it is done.
    ++loads_;
    call_ = OfficeCall::start([session = session_, source, sourceUrl = OfficeSourceUrl(source),
                               targetUrl = fileUrl(temporaryTarget), inputFilter] {
        // The office opens an empty file as a new document: that would turn a
        // broken source into an empty Word file.
        const QFileInfo info(source);
        // Checked inside the call; a Failure thrown there reaches conversionEnded as the call's
        // error.
        if (info.isFile() && info.size() == 0)
            throw Failure(FailureNumber::kAutomationError,
                          QStringLiteral("The document %1 is empty.").arg(source));
        session->convertHidden(sourceUrl, inputFilter, targetUrl, kWord97Filter);
    });
    state_ = State::kConverting;
    deadline_ = QDeadlineTimer(timeLimit_);
}

bool FastConverter::hasNews() const {
    switch (state_) {
        case State::kStarting:
        case State::kConverting:
            return (call_ && call_->isDone()) || !process_->isRunning() || deadline_.hasExpired();
        case State::kRetiring:
            return !process_->isRunning() || deadline_.hasExpired();
        case State::kReady:
            // With a documentsPerOffice_ of 10, the poll after the tenth conversion retires the
            // office.
            return !process_->isRunning() || loads_ >= documentsPerOffice_;
        default:
            // kIdle and kFailed have nothing to report.
            return false;
    }
}

std::optional<FastConverter::Outcome> FastConverter::poll() {
    if (!hasNews()) return std::nullopt;
    switch (state_) {
        case State::kStarting:
            // A finished call is looked at first, so a connection made just before the process
            // ended still counts.
            if (call_->isDone()) {
                if (const std::exception_ptr error = call_->error()) {
                    startFailed(describe(error));
                    break;
                }
                session_ = *connected_;
                call_.reset();
                state_ = State::kReady;
                deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
                loads_ = 0;
                failedStarts_ = 0;
            } else if (!process_->isRunning()) {
                // An office that ended asking to be started again is restarted in place, keeping
                // call_ and the deadline, up to kMaxRestartRequests times; the next such request
                // counts as a failed start.
                if (process_->endedAskingForRestart() && restartRequests_++ < kMaxRestartRequests) {
                    try {
                        process_->startAgain();
                    } catch (const Failure& failure) {
                        startFailed(failure.description());
                    }
                    break;
                }
                startFailed(process_->endDescription());
            } else {
                startFailed(
                    QStringLiteral("The office did not start within %1 seconds and was ended.")
                        .arg(secondsText(kStartTimeLimit)));
            }
            break;
        case State::kConverting:
            return conversionEnded();
        case State::kReady:
            // Ended between two documents, or grown old: replaced before the next one.
            if (!process_->isRunning()) {
                restart();
            } else {
                beginEnd();
                // beginEnd leaves kIdle, so the retiring state must be set after it.
                state_ = State::kRetiring;
            }
            break;
        case State::kRetiring:
            // Whether the office went or the grace ran out, restart kills what is left and starts
            // anew.
            restart();
            break;
        default:
            break;
    }
    // Only a conversion's end gives the caller an outcome.
    return std::nullopt;
}

FastConverter::Outcome FastConverter::conversionEnded() {
    if (call_->isDone()) {
        const std::exception_ptr error = call_->error();
        call_.reset();
        deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
        // After success or error alike the office stays ready for the next document.
        state_ = State::kReady;
        if (!error) return {true, {}};
        try {
            std::rethrow_exception(error);
        } catch (const BridgeFailure& failure) {
            // The connection dropped: only the process can say whether the office went.
            waitExcludingUserInput([&] { return !process_->isRunning(); },
                                   QDeadlineTimer(kDropGrace));
            if (!process_->isRunning()) return officeEnded(failure.description());
            return {false, failure.description()};
        } catch (...) {
            return {false, describe(error)};
        }
    }
    if (!process_->isRunning()) {
        // The process went while the call still ran: the call is given kDropGrace to finish, so
        // that its error can explain the end.
        call_->waitBlocking(QDeadlineTimer(kDropGrace));
        const std::exception_ptr error = call_->isDone() ? call_->error() : nullptr;
        return officeEnded(error ? describe(error) : QString());
    }
    // The time limit passed with the office still running, so it is ended and started again.
    const Outcome outcome{false, notAnsweredDescription(), true};
    restart();
    return outcome;
}

FastConverter::Outcome FastConverter::officeEnded(const QString& seen) {
    // Read before restart, which kills the process and starts another.
    const QString ending = process_->endDescription();
    restart();
    // With nothing seen, the process's own account follows a fixed text, trimmed so an empty
    // account leaves no trailing space; a seen message is used instead, given a full stop if it
    // lacks one.
    if (seen.isEmpty())
        return {false, QStringLiteral("The office ended unexpectedly. %1").arg(ending).trimmed(),
                true};
    return {false,
            QStringLiteral("The office ended unexpectedly: %1%2")
                .arg(seen, seen.endsWith(u'.') ? QString() : QStringLiteral(".")),
            true};
}

QString FastConverter::notAnsweredDescription() const {
    return QStringLiteral("The office did not answer within %1 seconds and was ended.")
        .arg(secondsText(timeLimit_));
}

QDeadlineTimer FastConverter::deadline() const {
    return deadline_;
}

void FastConverter::beginEnd() {
    if (abandoned_) *abandoned_ = true;
    // With a session and a running process, the office is asked through a call to terminate;
    // kRetiring then waits up to kEndGrace for it to go.
    if (session_ && process_->isRunning())
        call_ = OfficeCall::start([session = session_] { session->terminate(); });
    else
        process_->kill();  // still starting: nobody to ask
    session_.reset();
    state_ = State::kIdle;
    deadline_ = QDeadlineTimer(kEndGrace);
}

bool FastConverter::isOfficeRunning() const {
    return process_->isRunning();
}

qint64 FastConverter::officeProcessId() const {
    // 0 stands for no running process.
    return process_->isRunning() ? process_->processId() : 0;
}

}  // namespace larkspan
