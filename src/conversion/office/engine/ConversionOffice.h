#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "conversion/content/ContentSummary.h"
#include "conversion/content/ContentVerdict.h"
#include "conversion/content/ReshapeCounts.h"
#include "platform/Failure.h"

namespace larkspan {

// A source and its output as PDF files drawn by the office that converted it.
struct RenderedPages {
    QString sourcePdf;
    QString outputPdf;
    // Why they were not drawn; empty when they were, or were not asked for.
    QString failure;

    static constexpr char kSourceEnding[] = ".source.pdf";
    static constexpr char kOutputEnding[] = ".output.pdf";

    bool isRendered() const { return !sourcePdf.isEmpty() && !outputPdf.isEmpty(); }
    // What both drawings are named after, for what else is drawn of them.
    QString stem() const { return sourcePdf.chopped(qsizetype(sizeof kSourceEnding) - 1); }
};

// How one conversion on an office ended.
struct OfficeOutcome {
    // Empty when the work succeeded.
    std::optional<Failure> failure;
    // The office ended during the work (crashed, hung, or grew past its memory
    // limit): it may have left its lock and temporary files beside the target.
    bool officeEnded = false;
    // Why it ended, for reports that scripts read.
    enum class Ending { kNone, kTimeLimit, kQuiet, kMemoryLimit, kByItself };
    Ending ending = Ending::kNone;
    // A failure in the office's own words came after the source had loaded.
    bool failedAfterLoading = false;
    // Ended as quiet by an office that had loaded other documents before: one
    // that keeps their memory shows less of a long layout's work (see
    // SampleOfficeWork), so the file deserves one more try on a fresh office.
    bool worthAFreshOffice = false;
    // The process id of the office that did the work.
    qint64 officeProcessId = 0;
    // With a content check: the source's summary, and the output's when it was
    // read back; why it could not be read back otherwise.
    std::optional<ContentSummary> sourceContent;
    std::optional<ContentSummary> outputContent;
    QString readBackFailure;
    // How long reading the output took, and whether the office read it (else
    // the check's own reading did).
    double readBackSeconds = 0;
    bool readBackInOffice = false;
    // What the check made of them, judged where the office worked.
    std::optional<ContentVerdict> contentVerdict;
    // What was reshaped in the loaded copy before it was stored.
    ReshapeCounts reshaped;
    // With pages to render: the source as loaded and the output drawn by the
    // same office as PDF files, or why they could not be (the conversion
    // stands either way). The front removes the files.
    RenderedPages renderedPages;
};

// What an office checks of each output it writes: the source's content summary
// is taken while the source is open; an output that passes `outputCheck` is then
// read by `ownReading` when it is given, else loaded again in the office with
// `importFilter` (none: it cannot be read back), and summarised.
struct ContentCheck {
    bool enabled = false;
    bool (*outputCheck)(const QString& path) = nullptr;
    QString importFilter;
    ContentPolicy policy;
    // What of the loaded copy is reshaped before it is stored (the output
    // format's reshaping, or none); the check still compares with the source
    // as it was loaded.
    Reshaping reshaping;
    // Where the office puts each converted file's source and output as PDF
    // files, for their pages to be compared; empty: they are not drawn.
    QString pagesFolder;
    // Read in this process instead of the office; none: the office reads it.
    ContentSummary (*ownReading)(const QString& path) = nullptr;
    // The output exists already (made by anything): the source is loaded and
    // summarised, nothing is stored, and the output at the target is judged.
    bool existingOutput = false;
};

// One office as a pool of the command line drives it: started, given a document
// to convert and a follow-up to convert next, replaced when worn out, ended.
// hasNews() looks without waiting; poll() tells how things went. OfficeEngine is
// the real one (MakeOfficeEngine); tests put a scripted one in its place to check
// the pool's scheduling.
class ConversionOffice {
public:
    virtual ~ConversionOffice() = default;

    virtual void start() = 0;
    // No office: never started, ended, or killed.
    virtual bool isIdle() const = 0;
    virtual bool isReady() const = 0;
    // The last start failed: startFailure() says why; start() tries again.
    virtual bool hasFailed() const = 0;
    virtual QString startFailure() const = 0;
    // Starts that failed in a row.
    virtual int failedStarts() const = 0;
    // Served its share of documents.
    virtual bool isWornOut() const = 0;

    // How the conversions that follow check what they wrote; none by default.
    virtual void setContentCheck(const ContentCheck& check) = 0;
    // Whether a follow-up can be given now: a conversion that starts as soon as
    // the one under way ends, so that the office does not wait for its next document.
    virtual bool canTakeFollowUp() const { return false; }
    // Converts source into target with the output filter: at once on a ready
    // office, as the follow-up on one that canTakeFollowUp(). Outcomes come in the
    // order the conversions were given. An office that ends, or kill(), withdraws
    // the follow-up, whose outcome then never comes: it does not run, unless the
    // conversion before it had ended already, and then it is dropped with its office.
    virtual void beginConversion(const QString& source, const QString& target,
                                 const QString& inputFilter, const QString& outputFilter) = 0;
    // Withdraws the follow-up unless it has started; answers whether it was
    // withdrawn. It will not run.
    virtual bool withdrawFollowUp() { return false; }

    virtual bool hasNews() const = 0;
    // Moves on; returns how a conversion ended, if one did.
    virtual std::optional<OfficeOutcome> poll() = 0;
    // When poll() must look next at the latest.
    virtual QDeadlineTimer deadline() const = 0;

    // Asks the office to end; poll() leaves it idle once it has.
    virtual void beginEnd() = 0;
    // Asks the office to end unless it was asked already, and waits (running
    // events but no user input) until it has, until deadline, or until giveUp
    // answers true; whatever is left is killed. An office in the middle of a call
    // is killed at once: it cannot take a second one.
    virtual void end(QDeadlineTimer deadline, const std::function<bool()>& giveUp = {}) = 0;
    // Ends the office at once; a conversion under way is dropped, the follow-up withdrawn.
    virtual void kill() = 0;
    virtual bool isOfficeRunning() const = 0;
    virtual qint64 officeProcessId() const = 0;
};

// The real office: an OfficeEngine under these limits (0 memory: none).
std::unique_ptr<ConversionOffice> MakeOfficeEngine(std::chrono::milliseconds callTimeLimit,
                                                   std::chrono::milliseconds quietLimit,
                                                   qint64 memoryLimitBytes);

// Waits, without an event loop, until the office calls left running on offices
// that were killed have ended, or the deadline passes; answers whether they have.
// For a front about to end: such a call ends once its office is gone.
bool WaitForAbandonedOfficeCalls(QDeadlineTimer deadline);

}  // namespace larkspan
