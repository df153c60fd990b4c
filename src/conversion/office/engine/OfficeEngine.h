#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ConversionOffice.h"
#include "QuietWatch.h"
#include "conversion/office/OfficeLimits.h"
#include "platform/Failure.h"

namespace larkspan {

class OfficeCall;
class OfficeProcess;
class UnoSession;

// One office's whole life: its process (own process group, private profile,
// temporary folder inside the profile, death with the thread that started it),
// the connection, one piece of work at a time within the time limit and the
// memory limit, and the follow-up: one more piece of work held to start, on the
// thread of the one under way, as soon as that ends. start() and begin() set work going and
// hasNews() looks without waiting; poll() tells how it went, and waits up to
// OfficeLimits::kDropGrace when a connection dropped, to learn whether the
// office went with it. An office that ended or was ended leaves the engine
// idle; the front decides when to start the next one.
// Use it from one thread: the office dies with the thread that started it.
class OfficeEngine final : public ConversionOffice {
public:
    using Outcome = OfficeOutcome;
    using Work = std::function<void(UnoSession&)>;

    OfficeEngine();
    ~OfficeEngine() override;
    OfficeEngine(const OfficeEngine&) = delete;
    OfficeEngine& operator=(const OfficeEngine&) = delete;

    void setCallTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    void setQuietLimit(std::chrono::milliseconds limit) { quiet_.setLimit(limit); }
    void setDocumentsPerOffice(int count) { documentsPerOffice_ = count; }
    // 0 or less: no limit.
    void setMemoryLimit(qint64 bytes) { memoryLimit_ = bytes; }

    // Starts an office; poll() notices when it is connected, or failed to start.
    void start() override;
    bool isIdle() const override { return state_ == State::kIdle; }
    bool isStarting() const { return state_ == State::kStarting; }
    bool isReady() const override { return state_ == State::kReady; }
    bool isBusy() const { return state_ == State::kBusy; }
    bool isEnding() const { return state_ == State::kEnding; }
    // The last start failed: startFailure() says why; start() tries again.
    bool hasFailed() const override { return state_ == State::kFailed; }
    QString startFailure() const override { return startFailure_; }
    // Starts that failed in a row.
    int failedStarts() const override { return failedStarts_; }
    // Served its share of documents.
    bool isWornOut() const override { return documents_ >= documentsPerOffice_; }

    // Runs work on the office on a thread of its own. Needs isReady(). A work
    // that loads a document counts towards the office's share; `document` is
    // the name of the document it works on, for a failure that names it.
    void begin(Work work, bool loadsDocument, const QString& document = {});
    // Gives work to start as soon as the work under way ends, as begin() would.
    // Needs canTakeFollowUp(). An office that ends, or kill(), withdraws it.
    void giveFollowUp(Work work, bool loadsDocument, const QString& document = {});
    void setContentCheck(const ContentCheck& check) override { contentCheck_ = check; }
    // Work under way on a running office, no follow-up yet, and the office's
    // share not yet served.
    bool canTakeFollowUp() const override;
    bool withdrawFollowUp() override;
    // The fast route: loads source hidden and read-only with the input filter
    // (detection when empty), stores it at target with the output filter; with
    // a content check, the outcome carries the source's summary and the output's.
    void beginConversion(const QString& source, const QString& target, const QString& inputFilter,
                         const QString& outputFilter) override;

    // Whether poll() has news: a start that ended, a work that ended, an office
    // that ended, passed its time limit or its memory limit.
    bool hasNews() const override;
    // Moves on; returns how a work ended, if one did. Can wait up to kDropGrace.
    std::optional<Outcome> poll() override;
    // When poll() must look next at the latest.
    QDeadlineTimer deadline() const override;

    // Asks the office to end, without waiting; poll() notices when it has.
    void beginEnd() override;
    void end(QDeadlineTimer deadline, const std::function<bool()>& giveUp = {}) override;
    // Ends the office at once; a work under way is dropped.
    void kill() override;
    // Drops the office's profile; for a program that ends.
    void removeProfile();

    bool isOfficeRunning() const override;
    qint64 officeProcessId() const override;
    // The connection of a ready office; null otherwise.
    const std::shared_ptr<UnoSession>& session() const { return session_; }

    // Runs the calling thread's events until poll() has news and returns it:
    // for a front that waits for each step.
    std::optional<Outcome> waitForNews();

    // The failure text of the time limit, the same for a start and a call.
    QString notAnsweredDescription() const;
    // The failure text of a call that made no progress for the quiet limit.
    QString quietDescription() const;
    // The failure of work whose office ended; `seen` is what the work saw, if anything.
    Failure officeEnded(const QString& seen = {}) const;

private:
    enum class State { kIdle, kStarting, kReady, kBusy, kEnding, kFailed };

    void launch();
    // The work as a call on the connection it needs.
    std::function<void()> onSession(Work work) const;
    void startFailed(const QString& description);
    Outcome workEnded();
    // What a conversion finds, shared with the work that fills it.
    struct Content;
    void follow(Work work, bool loadsDocument, const QString& document,
                std::shared_ptr<Content> content);
    // The follow-up of the work that just ended becomes the work under way.
    void startFollowUp();
    // Cancels the follow-up unless it has started; answers whether it was.
    bool cancelFollowUp();
    // The outcome of the work just ended, by the office that did it.
    Outcome outcomeOf(std::optional<Failure> failure, bool officeEnded = false) const;
    Outcome officeLost(Failure failure, OfficeOutcome::Ending ending);
    // The office ended while it worked: the work's failure, unless the work had
    // only the pages left to draw.
    Outcome workLost(Failure failure, OfficeOutcome::Ending ending,
                     const std::shared_ptr<Content>& content);
    static void takeContent(Outcome& outcome, Content& content);
    bool pastMemoryLimit() const;
    WorkSample sample() const;
    // A piece of work begins: its quiet time counts from now.
    void watchQuiet();
    // Whether the work under way has made no progress for the quiet limit.
    bool isQuietTooLong() const;

    std::chrono::milliseconds timeLimit_ = OfficeLimits::kCallTimeLimit;
    int documentsPerOffice_ = OfficeLimits::kDocumentsPerOffice;
    qint64 memoryLimit_ = OfficeLimits::kMemoryLimitBytes;
    std::unique_ptr<OfficeProcess> process_;
    std::shared_ptr<UnoSession> session_;
    std::shared_ptr<OfficeCall> call_;
    // Shared with a connecting thread that may outlive a failed start.
    std::shared_ptr<std::shared_ptr<UnoSession>> connected_;
    std::shared_ptr<std::atomic<bool>> abandoned_;
    struct Content {
        std::optional<ContentSummary> source;
        std::optional<ContentSummary> output;
        QString readBackFailure;
        double readBackSeconds = 0;
        bool readBackInOffice = false;
        bool loaded = false;
        std::optional<ContentVerdict> verdict;
        ReshapeCounts reshaped;
        RenderedPages pages;
        // Where its pages are drawn (DrawingsOf); empty when they are not.
        QString drawingStem;
        // Set, after everything above, once the pages are being drawn: what
        // is above stays as it is.
        std::atomic<bool> drawing{false};
    };

    State state_ = State::kIdle;
    ContentCheck contentCheck_;
    // What the conversion under way found; null for other work.
    std::shared_ptr<Content> content_;
    // The document of the work under way, for messages.
    QString document_;
    // Given to start as soon as the work under way ends; its call is held by
    // that work's call until then.
    struct FollowUp {
        std::shared_ptr<OfficeCall> call;
        std::shared_ptr<Content> content;
        QString document;
        bool loadsDocument = false;
        int earlierDocuments = 0;
    };
    std::optional<FollowUp> followUp_;
    // Looked at whenever news is asked for.
    mutable QuietWatch quiet_;
    mutable QDeadlineTimer quietSampled_;
    mutable bool quietTooLong_ = false;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
    QString startFailure_;
    int documents_ = 0;
    // Documents this office loaded before the one under way.
    int earlierDocuments_ = 0;
    int failedStarts_ = 0;
    int restartRequests_ = 0;
    qint64 workOffice_ = 0;
};

// What a failure thrown by the work says; for logs and reports.
QString describeError(const std::exception_ptr& error);

}  // namespace larkspan
