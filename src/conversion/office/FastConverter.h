#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "conversion/OutputFormat.h"

namespace larkspan {

class OfficeCall;
class OfficeProcess;
class UnoSession;

// One office of a pool, converting one document at a time by the fast route: the
// document is loaded hidden and read-only, with its input filter, stored as Word 97
// and closed. It is driven from the main thread without blocking it: start() and
// convert() begin the work on a thread of their own, poll() says how it went.
// Like the window's office it has a private profile, a time limit per document,
// and is started again after a crash, a hang or kDocumentsPerOffice documents.
// Use it from the main thread: its office dies with the thread that started it.
class FastConverter {
public:
    struct Outcome {
        bool converted = false;
        // The office's own message when the document was not converted.
        QString error;
        // The office ended during the conversion (crashed, or was ended past the
        // time limit): it may have left its lock and temporary files behind.
        bool officeEnded = false;
    };

    // An office that takes longer than this to start counts as failing.
    static constexpr std::chrono::milliseconds kStartTimeLimit = std::chrono::seconds(120);
    // An office that cannot be started this many times in a row is given up.
    static constexpr int kStartAttempts = 2;

    explicit FastConverter(std::chrono::milliseconds timeLimit);
    ~FastConverter();
    FastConverter(const FastConverter&) = delete;
    FastConverter& operator=(const FastConverter&) = delete;

    void setDocumentsPerOffice(int count) { documentsPerOffice_ = count; }

    // Starts the office; poll() notices when it is connected.
    void start();
    // Connected and free for a document; an office due for replacement is not.
    bool isReady() const { return state_ == State::kReady && loads_ < documentsPerOffice_; }
    bool isConverting() const { return state_ == State::kConverting; }
    // The office could not be started: failure() says why.
    bool hasFailed() const { return state_ == State::kFailed; }
    const QString& failure() const { return failure_; }

    // Converts source into temporaryTarget with the office's export filter, which
    // the caller checks and puts in place. Needs isReady().
    void convert(const QString& source, const QString& temporaryTarget, const QString& inputFilter,
                 const QString& outputFilter = Word97Format().filter);

    // Whether poll() has news: a connection made, a conversion ended, an office
    // that ended or passed its time limit.
    bool hasNews() const;
    // Moves on, and returns the outcome of the conversion that ended, if one did.
    std::optional<Outcome> poll();
    // When poll() must look next at the latest; forever when nothing runs against a clock.
    QDeadlineTimer deadline() const;

    // Asks the office to end, without waiting; isOfficeRunning() tells when it has.
    void beginEnd();
    bool isOfficeRunning() const;
    // Ends the office at once; a conversion under way is dropped.
    void kill();
    qint64 officeProcessId() const;

private:
    enum class State { kIdle, kStarting, kReady, kConverting, kRetiring, kFailed };

    void launch();
    void startFailed(const QString& description);
    void restart();
    Outcome conversionEnded();
    Outcome officeEnded(const QString& seen);
    QString notAnsweredDescription() const;

    std::chrono::milliseconds timeLimit_;
    int documentsPerOffice_;
    std::unique_ptr<OfficeProcess> process_;
    std::shared_ptr<UnoSession> session_;
    std::shared_ptr<OfficeCall> call_;
    // Shared with a connecting thread that may outlive a failed start.
    std::shared_ptr<std::shared_ptr<UnoSession>> connected_;
    std::shared_ptr<std::atomic<bool>> abandoned_;
    State state_ = State::kIdle;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
    QString failure_;
    int loads_ = 0;
    int failedStarts_ = 0;
    int restartRequests_ = 0;
};

}  // namespace larkspan
