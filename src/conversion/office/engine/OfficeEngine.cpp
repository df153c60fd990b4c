/*
 * Drives one office process through a state machine that the asking thread polls. start launches
 * the process and connects a session on an OfficeCall, and begin or beginConversion run work on
 * that session. poll and workEnded turn the call's end, the process's death, the time limit, a
 * long quiet or too much memory into an Outcome. At most one follow-up can wait behind a busy
 * call; it runs on the same thread and becomes current once the first outcome is taken. Work
 * lambdas hold their own shared copies of the session, content and abandon flag, so a hung call
 * can outlive kill.
 */
#include "OfficeEngine.h"

#include "OfficeCall.h"
#include "OfficeProcess.h"
#include "OutputCheck.h"
#include "conversion/office/OfficeSourceUrl.h"
#include "conversion/office/OfficeTexts.h"
#include "conversion/office/uno/UnoSession.h"
#include "platform/EventLoop.h"
#include "platform/Paths.h"
#include "platform/ProcessFigures.h"

namespace larkspan {
namespace {

// Picks the sooner deadline. A forever timer reports the largest value, so it loses to any finite
// one.
QDeadlineTimer earliest(QDeadlineTimer a, QDeadlineTimer b) {
    return a.deadline() <= b.deadline() ? a : b;
}

}  // namespace

// Rethrows only to reach the type. A Failure gives its own description, another standard exception
// its what() text read as local 8-bit, and anything else a generic text.
QString describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return UnknownErrorText();
    }
}

OfficeEngine::OfficeEngine() : process_(std::make_unique<OfficeProcess>()) {}

OfficeEngine::~OfficeEngine() {
    kill();
}

void OfficeEngine::start() {
    // Starting again first removes any earlier office and its call.
    kill();
    restartRequests_ = 0;
    try {
        // If preparing the session or starting the process throws a Failure, the engine ends in
        // kFailed with that description and nothing is launched.
        UnoSession::prepare();
        process_->start();
    } catch (const Failure& failure) {
        startFailed(failure.description());
        return;
    }
    launch();
}

void OfficeEngine::launch() {
    // Each launch gets a fresh flag and slot. A connect left over from an earlier launch then
    // writes into its own slot and sees its own flag set.
    abandoned_ = std::make_shared<std::atomic<bool>>(false);
    connected_ = std::make_shared<std::shared_ptr<UnoSession>>();
    // The predicate lets the connecting thread learn that the engine has given up on it, once kill
    // or beginEnd set the flag.
    call_ = OfficeCall::start(
        [pipe = process_->pipeName(), abandoned = abandoned_, connected = connected_] {
            *connected = UnoSession::connect(pipe, [abandoned] { return !*abandoned; });
        });
    state_ = State::kStarting;
    deadline_ = QDeadlineTimer(timeLimit_);
}

void OfficeEngine::startFailed(const QString& description) {
    kill();
    // Consecutive failed starts; poll sets this back to 0 once a session connects.
    ++failedStarts_;
    startFailure_ = description;
    state_ = State::kFailed;
}

void OfficeEngine::kill() {
    if (abandoned_) *abandoned_ = true;
    // Before the office goes: the call under way, failing then, would start it.
    cancelFollowUp();
    followUp_.reset();
    process_->kill();
    session_.reset();
    call_.reset();
    quiet_.stop();
    // kFailed survives kill so that the failure stays visible; every other state becomes kIdle.
    if (state_ != State::kFailed) state_ = State::kIdle;
    deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
}

void OfficeEngine::removeProfile() {
    process_->removeProfile();
}

std::function<void()> OfficeEngine::onSession(Work work) const {
    // The lambda holds its own pointer to the session, so the session lives as long as the call,
    // even after session_ is reset.
    return [session = session_, work = std::move(work)] { work(*session); };
}

void OfficeEngine::begin(Work work, bool loadsDocument, const QString& document) {
    Q_ASSERT(state_ == State::kReady);
    // earlierDocuments_ is the number loaded before this one: 0 for the first document of a fresh
    // office, 2 for the third.
    if (loadsDocument) earlierDocuments_ = documents_++;
    // Kept for the outcome, which still names this process after it has been killed.
    workOffice_ = process_->processId();
    content_.reset();
    document_ = document;
    watchQuiet();
    call_ = OfficeCall::start(onSession(std::move(work)));
    state_ = State::kBusy;
    deadline_ = QDeadlineTimer(timeLimit_);
}

bool OfficeEngine::canTakeFollowUp() const {
    // A follow-up is taken only while busy, with none queued, the office below its
    // documents-per-office limit and still running.
    return state_ == State::kBusy && !followUp_ && documents_ < documentsPerOffice_ &&
           process_->isRunning();
}

void OfficeEngine::giveFollowUp(Work work, bool loadsDocument, const QString& document) {
    follow(std::move(work), loadsDocument, document, nullptr);
}

void OfficeEngine::follow(Work work, bool loadsDocument, const QString& document,
                          std::shared_ptr<Content> content) {
    Q_ASSERT(canTakeFollowUp());
    // A loading follow-up takes the next document number; any other follow-up inherits the current
    // call's count.
    const int earlier = loadsDocument ? documents_++ : earlierDocuments_;
    // Chained to call_, so the work runs on the same thread as soon as the current call ends.
    followUp_ = FollowUp{OfficeCall::startAfter(call_, onSession(std::move(work))),
                         std::move(content), document, loadsDocument, earlier};
}

void OfficeEngine::beginConversion(const QString& source, const QString& target,
                                   const QString& inputFilter, const QString& outputFilter) {
    auto content = std::make_shared<Content>();
    // The stem is chosen here, before the work starts, so that workLost can later remove the
    // drawings by it.
    if (!contentCheck_.pagesFolder.isEmpty())
        content->drawingStem = NextDrawingStem(contentCheck_.pagesFolder);
    Work work = [source, target, sourceUrl = OfficeSourceUrl(source), targetUrl = FileUrl(target),
                 inputFilter, outputFilter, check = contentCheck_, content](UnoSession& session) {
        // When the output exists already, the source is only summarized, not converted.
        if (check.existingOutput)
            content->source = session.summarizeSource(sourceUrl, inputFilter, &content->loaded);
        else
            content->source = session.convertHidden(sourceUrl, inputFilter, targetUrl, outputFilter,
                                                    check.enabled, check.reshaping,
                                                    &content->reshaped, &content->loaded);
        if (check.enabled && content->source) {
            // Judged here, within the office's time limit: the front goes on meanwhile.
            CheckedOutput checked = CheckOutput(session, *content->source, source, target, check);
            content->output = std::move(checked.output);
            content->readBackFailure = std::move(checked.readBackFailure);
            content->readBackSeconds = checked.readSeconds;
            content->readBackInOffice = checked.readInOffice;
            content->verdict = std::move(checked.verdict);
        }
        // Drawn only for an output that was written; within the same limits.
        if (check.pagesFolder.isEmpty()) return;
        content->drawing = true;
        content->pages = RenderPages(session, source, inputFilter, target, check.importFilter,
                                     content->drawingStem);
    };
    // While busy, the conversion is queued as the follow-up, and the caller must have checked
    // canTakeFollowUp. Otherwise it starts now, and content_ is set after begin because begin
    // clears it.
    if (state_ == State::kBusy)
        return follow(std::move(work), true, ExtractFileName(source), content);
    begin(std::move(work), true, ExtractFileName(source));
    content_ = std::move(content);
}

bool OfficeEngine::cancelFollowUp() {
    // True only when a follow-up is queued and has not started yet.
    return followUp_ && call_ && call_->cancelNext();
}

bool OfficeEngine::withdrawFollowUp() {
    if (!cancelFollowUp()) return false;
    // Gives back the document number that was counted when the follow-up was queued.
    if (followUp_->loadsDocument) --documents_;
    followUp_.reset();
    return true;
}

void OfficeEngine::startFollowUp() {
    if (!followUp_) return;
    // Takes and clears the follow-up. Its call may already be running or even done; the next poll
    // picks it up as the current call.
    FollowUp next = *std::exchange(followUp_, std::nullopt);
    call_ = std::move(next.call);
    content_ = std::move(next.content);
    document_ = std::move(next.document);
    earlierDocuments_ = next.earlierDocuments;
    watchQuiet();
    state_ = State::kBusy;
    deadline_ = QDeadlineTimer(timeLimit_);
}

void OfficeEngine::watchQuiet() {
    // The first sample is the baseline against which later quiet is measured.
    quiet_.start(sample());
    quietTooLong_ = false;
    quietSampled_ = QDeadlineTimer(OfficeLimits::kQuietSampleInterval);
}

WorkSample OfficeEngine::sample() const {
    return SampleOfficeWork(process_->processId(), session_ ? session_->progressSteps() : 0);
}

bool OfficeEngine::isQuietTooLong() const {
    // Asked at every wake of the waiting thread: the office's threads are read
    // only as often as the quiet limit needs.
    if (!quietSampled_.hasExpired()) return quietTooLong_;
    quietSampled_ = QDeadlineTimer(OfficeLimits::kQuietSampleInterval);
    quietTooLong_ = quiet_.isQuietTooLong(sample());
    return quietTooLong_;
}

bool OfficeEngine::pastMemoryLimit() const {
    // A limit of 0 or less turns the memory check off.
    return memoryLimit_ > 0 && ResidentBytes(process_->processId()) > memoryLimit_;
}

// A cheap check per state of whether poll has anything to do; kIdle and kFailed never do.
bool OfficeEngine::hasNews() const {
    switch (state_) {
        case State::kStarting:
            return (call_ && call_->isDone()) || !process_->isRunning() || deadline_.hasExpired();
        case State::kBusy:
            return (call_ && call_->isDone()) || !process_->isRunning() || deadline_.hasExpired() ||
                   isQuietTooLong() || pastMemoryLimit();
        case State::kEnding:
            return !process_->isRunning() || deadline_.hasExpired();
        case State::kReady:
            return !process_->isRunning();
        default:
            return false;
    }
}

std::optional<OfficeEngine::Outcome> OfficeEngine::poll() {
    if (!hasNews()) return std::nullopt;
    switch (state_) {
        case State::kStarting:
            if (call_->isDone()) {
                if (const std::exception_ptr error = call_->error()) {
                    startFailed(describeError(error));
                    break;
                }
                // connected_ is read only after the call is done, since the call's thread wrote
                // it.
                session_ = *connected_;
                call_.reset();
                state_ = State::kReady;
                deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
                // A fresh office starts its document counts and failed starts at zero.
                documents_ = 0;
                earlierDocuments_ = 0;
                failedStarts_ = 0;
            } else if (!process_->isRunning()) {
                // An office that ends asking for a restart is restarted up to kRestartRequests
                // times. With a limit of 1, the first request restarts it and the second fails the
                // start.
                if (process_->endedAskingForRestart() &&
                    restartRequests_++ < OfficeLimits::kRestartRequests) {
                    try {
                        process_->startAgain();
                    } catch (const Failure& failure) {
                        startFailed(failure.description());
                    }
                    // After a restart the engine stays in kStarting with the same call and
                    // deadline.
                    break;
                }
                startFailed(process_->endDescription());
            } else {
                // The process still runs and the call is not done, so the start deadline passed.
                startFailed(notAnsweredDescription());
            }
            break;
        case State::kBusy:
            return workEnded();
        case State::kReady:
            // Ended between two pieces of work.
            kill();
            break;
        case State::kEnding:
            kill();
            break;
        default:
            break;
    }
    return std::nullopt;
}

OfficeEngine::Outcome OfficeEngine::workEnded() {
    // The causes are tried in order: the call ended, then the process died, then the office went
    // quiet, then memory, and finally time.
    if (call_->isDone()) {
        const std::exception_ptr error = call_->error();
        call_.reset();
        deadline_ = QDeadlineTimer(QDeadlineTimer::Forever);
        state_ = State::kReady;
        // The content is taken before startFollowUp installs the follow-up's own.
        const std::shared_ptr<Content> content = std::exchange(content_, nullptr);
        if (!error) {
            Outcome outcome = outcomeOf(std::nullopt);
            if (content) {
                takeContent(outcome, *content);
                outcome.renderedPages = std::move(content->pages);
            }
            // The follow-up becomes current only after this outcome is built, so its results go
            // into the next one.
            startFollowUp();
            return outcome;
        }
        Outcome outcome;
        try {
            std::rethrow_exception(error);
        } catch (const BridgeFailure& failure) {
            // The connection dropped: only the process can say whether the office went.
            WaitExcludingUserInput([&] { return !process_->isRunning(); },
                                   QDeadlineTimer(OfficeLimits::kDropGrace));
            // Only a process that actually ended turns a dropped connection into a lost office;
            // otherwise the failure is reported as this call's.
            if (!process_->isRunning())
                return workLost(officeEnded(failure.description()),
                                OfficeOutcome::Ending::kByItself, content);
            outcome = outcomeOf(Failure(failure.number(), failure.description()));
        } catch (const Failure& failure) {
            // An office whose profile went cannot write what it needs: replaced
            // like a crashed one.
            if (!process_->hasProfile())
                return officeLost(failure, OfficeOutcome::Ending::kByItself);
            outcome = outcomeOf(failure);
        } catch (...) {
            outcome = outcomeOf(Failure(FailureNumber::kAutomationError, describeError(error)));
        }
        // Tells the caller the document had been loaded before the work failed.
        outcome.failedAfterLoading = content && content->loaded;
        startFollowUp();
        return outcome;
    }
    // The call has not ended, yet the process is gone.
    if (!process_->isRunning()) {
        // The dropped connection reaches the call a moment later, with its message.
        call_->waitBlocking(QDeadlineTimer(OfficeLimits::kDropGrace));
        const std::exception_ptr error = call_->isDone() ? call_->error() : nullptr;
        return workLost(officeEnded(error ? describeError(error) : QString()),
                        OfficeOutcome::Ending::kByItself, content_);
    }
    // Quiet counts only before the deadline; once the deadline expired, the time limit is reported
    // instead.
    if (!deadline_.hasExpired() && isQuietTooLong()) {
        Outcome outcome = workLost(Failure(FailureNumber::kOfficeUnavailable, quietDescription()),
                                   OfficeOutcome::Ending::kQuiet, content_);
        // A fresh office is suggested only when a failure remains and documents were loaded
        // before: earlierDocuments_ 2 gives true, 0 gives false.
        outcome.worthAFreshOffice = outcome.failure && earlierDocuments_ > 0;
        return outcome;
    }
    // Still within its time, the office was ended for its memory.
    if (!deadline_.hasExpired())
        return workLost(Failure(FailureNumber::kOfficeUnavailable, MemoryLimitText(memoryLimit_)),
                        OfficeOutcome::Ending::kMemoryLimit, content_);
    // Only the expired deadline is left.
    return workLost(Failure(FailureNumber::kOfficeUnavailable, notAnsweredDescription()),
                    OfficeOutcome::Ending::kTimeLimit, content_);
}

// Everything is moved except readBackFailure and the read-back figures, which are copied.
void OfficeEngine::takeContent(Outcome& outcome, Content& content) {
    outcome.sourceContent = std::move(content.source);
    outcome.outputContent = std::move(content.output);
    outcome.readBackFailure = content.readBackFailure;
    outcome.readBackSeconds = content.readBackSeconds;
    outcome.readBackInOffice = content.readBackInOffice;
    outcome.contentVerdict = std::move(content.verdict);
    outcome.reshaped = std::move(content.reshaped);
}

OfficeEngine::Outcome OfficeEngine::workLost(Failure failure, OfficeOutcome::Ending ending,
                                             const std::shared_ptr<Content>& content) {
    // Drawing the pages (a whole layout, which shows the quiet watch no
    // progress) comes after the output was stored and checked: losing the
    // office then costs the drawing, not the file.
    if (!content || !content->drawing) return officeLost(std::move(failure), ending);
    const std::shared_ptr<Content> kept = content;
    // The file was written and checked, so the loss shows only as the pages' failure: the
    // outcome's failure is cleared and the output content kept.
    Outcome outcome = officeLost(Failure(failure.number(), QString()), ending);
    outcome.failure.reset();
    takeContent(outcome, *kept);
    // Its office is gone: what it drew of them goes too.
    RemoveDrawings(DrawingsOf(kept->drawingStem));
    outcome.renderedPages.failure = failure.description();
    return outcome;
}

OfficeEngine::Outcome OfficeEngine::outcomeOf(std::optional<Failure> failure,
                                              bool officeEnded) const {
    Outcome outcome;
    outcome.failure = std::move(failure);
    outcome.officeEnded = officeEnded;
    outcome.officeProcessId = workOffice_;
    return outcome;
}

OfficeEngine::Outcome OfficeEngine::officeLost(Failure failure, OfficeOutcome::Ending ending) {
    // The office is killed before the outcome is built; workOffice_ still holds its process id.
    kill();
    Outcome outcome = outcomeOf(std::move(failure), true);
    outcome.ending = ending;
    return outcome;
}

Failure OfficeEngine::officeEnded(const QString& seen) const {
    return Failure(FailureNumber::kOfficeUnavailable,
                   seen.isEmpty() ? EndedUnexpectedlyText(process_->endDescription())
                                  : EndedWhileWorkingText(seen));
}

QString OfficeEngine::notAnsweredDescription() const {
    return NotAnsweredText(timeLimit_);
}

QString OfficeEngine::quietDescription() const {
    return QuietText(document_, quiet_.limit());
}

QDeadlineTimer OfficeEngine::deadline() const {
    // The office's end and its memory are looked at, not waited for.
    if (state_ == State::kStarting || state_ == State::kBusy)
        return earliest(deadline_, QDeadlineTimer(OfficeLimits::kMemoryCheckInterval));
    return deadline_;
}

void OfficeEngine::beginEnd() {
    if (abandoned_) *abandoned_ = true;
    // A connected, running office is asked to terminate on a call of its own; otherwise the
    // process is killed at once.
    if (session_ && process_->isRunning())
        call_ = OfficeCall::start([session = session_] { session->terminate(); });
    else
        process_->kill();  // still starting: nobody to ask
    session_.reset();
    state_ = State::kEnding;
    // poll kills the office when it ends or when this grace runs out.
    deadline_ = QDeadlineTimer(OfficeLimits::kEndGrace);
}

void OfficeEngine::end(QDeadlineTimer deadline, const std::function<bool()>& giveUp) {
    // An office in the middle of a call (the window closed while it was waited
    // for) cannot take a second one: asking it would wait for a hung call.
    if (state_ == State::kBusy) {
        kill();
        return;
    }
    if (state_ == State::kStarting || state_ == State::kReady) beginEnd();
    const auto finished = [&] {
        return !isEnding() || deadline.hasExpired() || (giveUp && giveUp());
    };
    // The loop waits until the ending is over, the caller's deadline passes or giveUp answers
    // true. The office is killed afterwards in any case.
    while (!finished()) {
        WaitExcludingUserInput([&] { return hasNews() || finished(); },
                               earliest(deadline, deadline_));
        poll();
    }
    kill();
}

bool OfficeEngine::isOfficeRunning() const {
    return process_->isRunning();
}

qint64 OfficeEngine::officeProcessId() const {
    return process_->isRunning() ? process_->processId() : 0;
}

std::optional<OfficeEngine::Outcome> OfficeEngine::waitForNews() {
    while (!hasNews()) WaitExcludingUserInput([&] { return hasNews(); }, deadline());
    return poll();
}

// Builds an engine with its call time limit, quiet limit and memory limit already set.
std::unique_ptr<ConversionOffice> MakeOfficeEngine(std::chrono::milliseconds callTimeLimit,
                                                   std::chrono::milliseconds quietLimit,
                                                   qint64 memoryLimitBytes) {
    auto engine = std::make_unique<OfficeEngine>();
    engine->setCallTimeLimit(callTimeLimit);
    engine->setQuietLimit(quietLimit);
    engine->setMemoryLimit(memoryLimitBytes);
    return engine;
}

// Lets shutdown wait for calls that were abandoned but are still running on their detached
// threads.
bool WaitForAbandonedOfficeCalls(QDeadlineTimer deadline) {
    return OfficeCall::waitForAllCalls(deadline);
}

}  // namespace larkspan
