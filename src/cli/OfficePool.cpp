#include "OfficePool.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "OutputPlacement.h"
#include "PageComparisons.h"
#include "StageTimes.h"
#include "conversion/FileChecks.h"
#include "conversion/OutputFile.h"
#include "conversion/OutputNames.h"
#include "conversion/SourceIdentity.h"
#include "conversion/TemporaryJournal.h"
#include "conversion/office/OfficeLimits.h"
#include "conversion/office/OfficeTexts.h"
#include "conversion/office/engine/ConversionOffice.h"
#include "conversion/office/engine/OutputCheck.h"
#include "platform/EventLoop.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// A record an office is working on.
struct Work {
    std::size_t record = 0;
    std::unique_ptr<OutputFile> output;
    QDateTime started;
    QElapsedTimer clock;
    // Since the office was given the file.
    QElapsedTimer office;
    // The source as it was when the office was given it.
    std::optional<SourceIdentity> source;
};

struct Slot {
    std::unique_ptr<ConversionOffice> office;
    // The conversion under way, and the follow-up the office holds to start
    // as soon as it ends.
    std::optional<Work> underWay;
    std::optional<Work> followUp;
    // Since the office was last started, while it is not yet ready.
    std::optional<QElapsedTimer> starting;
    // What the office may have left while storing, kept until it holds no
    // conversion: until then such a file may be the store under way.
    std::vector<OfficeStoreFiles> storeFiles;
    // A file this slot's office was ended on for making no progress, kept for
    // the fresh office that replaces it.
    std::optional<std::size_t> freshTry;
};

void removeStoreFiles(Slot& slot) {
    for (const OfficeStoreFiles& files : slot.storeFiles) RemoveOfficeStoreFiles(files);
    slot.storeFiles.clear();
}

// What the office may have left beside the output; an audit stores nothing.
void keepStoreFiles(Slot& slot, const Work& work) {
    if (work.output) slot.storeFiles.push_back(work.output->storeFiles());
}

// An audit's pair: the source as for a conversion, and a Word file standing
// under its output name.
CheckProblem auditProblem(const FileRecord& record, const OutputFormat& format) {
    if (CheckProblem problem = SourceCheckProblem(record.source); problem.code) return problem;
    if (!IsRegularFile(record.output))
        return {"no_word_file", QStringLiteral("There is no Word file %1 to compare with %2.")
                                    .arg(record.output, record.source)};
    if (!format.check(record.output))
        return {"no_word_file", QStringLiteral("%1 is no %2 file to compare with %3.")
                                    .arg(record.output, format.description, record.source)};
    return {};
}

QDeadlineTimer earliest(QDeadlineTimer a, QDeadlineTimer b) {
    return a.deadline() <= b.deadline() ? a : b;
}

// A failure of the file system while the output was put in place is its
// folder's, whatever step met it.
const char* placementCode(const Failure& failure, const FileRecord& record, const char* code) {
    switch (failure.number()) {
        case FailureNumber::kPermissionDenied:
        case FailureNumber::kPathFileAccessError:
        case FailureNumber::kPathNotFound:
            return FolderProblemCode(OutputFolderError(record.output).error);
        default:
            return code;
    }
}

// An office's failure on a file, by how its office ended.
const char* officeFailureCode(const OfficeOutcome& outcome) {
    switch (outcome.ending) {
        case OfficeOutcome::Ending::kTimeLimit:
            return "time_limit";
        case OfficeOutcome::Ending::kQuiet:
            return "no_progress";
        case OfficeOutcome::Ending::kMemoryLimit:
            return "memory_limit";
        case OfficeOutcome::Ending::kByItself:
            return "office_ended";
        case OfficeOutcome::Ending::kNone:
            break;
    }
    return outcome.failedAfterLoading ? "store_failed" : "load_failed";
}

double secondsSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// One run of the pool: the queue, the offices, and what each is doing.
class Batch {
public:
    Batch(FileRecords& records, const OfficePool::Hooks& hooks, const OutputFormat& format,
          StageTimes& times, bool readBack, bool failOnLoss, bool reshape, ExistingOutputs existing,
          const QString& pagesFolder, int pageLimit, bool readBackInOffice, bool audit)
        : records_(records),
          hooks_(hooks),
          format_(format),
          times_(times),
          check_{readBack,
                 format.check,
                 format.importFilter,
                 ContentPolicy{failOnLoss},
                 reshape ? format.reshaping : Reshaping(),
                 pagesFolder,
                 readBackInOffice ? nullptr : format.ownReading,
                 audit},
          placement_(records, existing) {
        if (!pagesFolder.isEmpty()) comparisons_.emplace(pageLimit);
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].status == FileStatus::kPending) queue_.push_back(i);
    }

    bool isEmpty() const { return queue_.empty(); }

    // What can be told without an office fails its file before any office starts.
    void checkQueue() {
        std::deque<std::size_t> passed;
        for (const std::size_t index : queue_)
            if (passesChecks(index)) passed.push_back(index);
        queue_.swap(passed);
    }

    bool passesChecks(std::size_t index) {
        FileRecord& record = records_[index];
        const CheckProblem problem = check_.existingOutput
                                         ? auditProblem(record, format_)
                                         : CodedProblemBeforeOffice(record.source, record.output);
        record.error = problem.text;
        if (!problem.code && check_.existingOutput) return true;
        if (!problem.code) {
            const QString folder = ExtractFolder(record.output);
            if (!folders_.count(folder)) folders_[folder] = FolderIdentityOf(folder);
            return true;
        }
        record.status = FileStatus::kFailed;
        record.code = QLatin1String(problem.code);
        if (hooks_.fileEnded) hooks_.fileEnded(record);
        return false;
    }

    // A serving pool's new records join the queue; those no longer wanted leave it.
    void takeArrivals() {
        if (!hooks_.arrivals) return;
        std::vector<std::size_t> arrived, cancelled;
        serving_ = hooks_.arrivals(records_, arrived, cancelled);
        for (const std::size_t index : arrived) {
            // An index used again is a new file.
            retried_.erase(index);
            freshTried_.erase(index);
            if (passesChecks(index)) queue_.push_back(index);
        }
        for (const std::size_t index : cancelled) cancel(index);
    }

    void cancel(std::size_t index) {
        FileRecord& record = records_[index];
        const auto queued = std::find(queue_.begin(), queue_.end(), index);
        if (queued != queue_.end()) queue_.erase(queued);
        for (Slot& slot : slots_) {
            if (slot.freshTry == index) slot.freshTry.reset();
            // A follow-up that started runs to its end, and ends its record then.
            if (slot.followUp && slot.followUp->record == index) {
                if (!slot.office->withdrawFollowUp()) return;
                slot.followUp.reset();
            }
            if (!slot.underWay || slot.underWay->record != index) continue;
            // The office is ended with it: its follow-up goes back, a fresh office comes.
            slot.office->kill();
            if (hooks_.officeEnded) hooks_.officeEnded();
            keepStoreFiles(slot, *slot.underWay);
            slot.underWay.reset();
            giveBack(slot);
            removeStoreFiles(slot);
        }
        if (record.status != FileStatus::kPending) return;
        record.status = FileStatus::kNotConverted;
        record.error = QStringLiteral("The conversion was no longer wanted.");
        record.code = QStringLiteral("stopped");
        if (hooks_.fileEnded) hooks_.fileEnded(record);
    }
    std::size_t pending() const { return queue_.size(); }

    std::set<QString> outputFolders() const {
        std::set<QString> folders;
        for (const std::size_t index : queue_)
            folders.insert(ExtractFolder(records_[index].output));
        return folders;
    }

    // Offices are started from this thread: an office dies with the thread that started it.
    void addOffice(std::unique_ptr<ConversionOffice> office) {
        office->setContentCheck(check_);
        slots_.emplace_back().office = std::move(office);
        startOffice(slots_.back());
    }

    // Returns false once a stop was asked for.
    bool work() {
        for (;;) {
            if (stopRequested()) return false;
            takeArrivals();
            for (Slot& slot : slots_) step(slot);
            takeComparisons();
            if (queue_.empty() && !anyWorking() && comparing_.empty() && !serving_) return true;
            if (allGivenUp()) {
                failQueue();
                return true;
            }
            QDeadlineTimer wakeUp(OfficePool::kTickInterval);
            for (const Slot& slot : slots_) wakeUp = earliest(wakeUp, slot.office->deadline());
            QElapsedTimer waiting;
            waiting.start();
            WaitExcludingUserInput([&] { return anyNews(); }, wakeUp);
            times_.add(StageTimes::kWaiting, waiting);
            if (hooks_.longestWork) tellLongestWork();
            if (hooks_.tick) hooks_.tick();
        }
    }

    void tellLongestWork() const {
        const Work* longest = nullptr;
        for (const Slot& slot : slots_)
            if (slot.underWay &&
                (!longest || slot.underWay->office.elapsed() > longest->office.elapsed()))
                longest = &*slot.underWay;
        if (!longest) return hooks_.longestWork({}, 0);
        hooks_.longestWork(records_[longest->record].source,
                           static_cast<double>(longest->office.elapsed()) / 1000.0);
    }

    // Ctrl-C means now: the offices are ended at once, their documents dropped.
    void stop() {
        stopComparisons();
        for (Slot& slot : slots_) {
            slot.office->kill();
            if (slot.underWay) {
                const Work& work = *slot.underWay;
                FileRecord& record = records_[work.record];
                record.status = FileStatus::kNotConverted;
                record.error =
                    QStringLiteral("The batch was stopped while this file was converted.");
                record.code = QStringLiteral("stopped");
                record.seconds = secondsSince(work.clock);
                keepStoreFiles(slot, work);
                slot.underWay.reset();
            }
            // What waited behind it never started.
            giveBack(slot);
            requeueFreshTry(slot);
            removeStoreFiles(slot);
        }
        for (const std::size_t index : queue_) {
            records_[index].status = FileStatus::kNotConverted;
            records_[index].error = QStringLiteral("The batch was stopped before this file.");
            records_[index].code = QStringLiteral("stopped");
        }
        queue_.clear();
        sweepDrawings();
    }

    // Every office is asked at once, then each is given what is left of one grace.
    void end() {
        QElapsedTimer ending;
        ending.start();
        for (Slot& slot : slots_)
            if (!slot.office->isIdle() && !slot.office->hasFailed()) slot.office->beginEnd();
        const QDeadlineTimer grace(OfficeLimits::kEndGrace);
        for (Slot& slot : slots_) {
            slot.office->end(grace, [&] { return stopRequested(); });
            removeStoreFiles(slot);
        }
        slots_.clear();
        sweepDrawings();
        times_.add(StageTimes::kEnd, ending);
    }

private:
    bool stopRequested() const { return hooks_.stopRequested && hooks_.stopRequested(); }

    bool anyNews() const {
        if (hooks_.arrivalsWaiting && hooks_.arrivalsWaiting()) return true;
        return stopRequested() || (comparisons_ && comparisons_->hasEnded()) ||
               std::any_of(slots_.begin(), slots_.end(),
                           [](const Slot& s) { return s.office->hasNews(); });
    }

    bool anyWorking() const {
        return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) {
            return s.underWay.has_value() || s.freshTry.has_value();
        });
    }

    // What waits for a fresh office goes back to the queue when none will come.
    void requeueFreshTry(Slot& slot) {
        if (slot.freshTry) queue_.push_front(*std::exchange(slot.freshTry, std::nullopt));
    }

    bool givenUp(const Slot& slot) const {
        return slot.office->hasFailed() &&
               slot.office->failedStarts() >= OfficeLimits::kStartAttempts;
    }

    bool allGivenUp() const {
        return std::all_of(slots_.begin(), slots_.end(), [&](const Slot& s) { return givenUp(s); });
    }

    // Moves one office on: its news, a start when it has none, its next record.
    void step(Slot& slot) {
        ConversionOffice& office = *slot.office;
        const std::optional<OfficeOutcome> outcome = office.poll();
        std::optional<Work> done;
        if (outcome && slot.underWay) {
            done = std::exchange(slot.underWay, std::nullopt);
            times_.add(StageTimes::kOfficeWork, done->office);
            times_.add(
                outcome->readBackInOffice ? StageTimes::kReadBackInOffice : StageTimes::kOwnReading,
                outcome->readBackSeconds);
            if (done->output) {
                OfficeStoreFiles files = done->output->storeFiles();
                if (outcome->officeProcessId > 0) files.officeProcessId = outcome->officeProcessId;
                slot.storeFiles.push_back(files);
            }
            if (outcome->officeEnded) {
                giveBack(slot);
                if (hooks_.officeEnded) hooks_.officeEnded();
            }
            if (outcome->worthAFreshOffice && freshTried_.insert(done->record).second) {
                slot.freshTry = done->record;
                done.reset();
            }
            slot.underWay = std::exchange(slot.followUp, std::nullopt);
            // An office that ended or has nothing more to do stores nothing.
            if (!slot.underWay) removeStoreFiles(slot);
            // The follow-up started when this one ended: its times start now.
            if (slot.underWay) {
                slot.underWay->clock.start();
                slot.underWay->office.start();
            }
        }
        if (givenUp(slot)) requeueFreshTry(slot);
        const bool hasWork = serving_ || !queue_.empty() || slot.freshTry;
        if (hasWork && (office.isIdle() || (office.hasFailed() && !givenUp(slot))))
            startOffice(slot);
        if (slot.starting && office.isReady()) {
            times_.add(StageTimes::kOfficeStart, *slot.starting);
            slot.starting.reset();
            if (hooks_.officeStarted) hooks_.officeStarted();
        }
        if (office.isReady() && office.isWornOut()) {
            office.beginEnd();
            if (hooks_.officeEnded) hooks_.officeEnded();
        } else if (slot.freshTry && office.isReady())
            dispatch(slot, *std::exchange(slot.freshTry, std::nullopt));
        // The office gets its next document before the last one's output is checked.
        else if (!queue_.empty() && office.isReady())
            dispatch(slot);
        else if (queue_.empty() && office.isReady())
            takeBackFromAnother(slot);
        if (!queue_.empty() && office.canTakeFollowUp()) dispatch(slot);
        if (done) finish(*done, *outcome);
    }

    // An office that ran out of work takes another's follow-up, which may wait
    // behind a long file, unless it has started.
    void takeBackFromAnother(Slot& idle) {
        for (Slot& other : slots_) {
            if (&other == &idle || !other.followUp || !other.office->withdrawFollowUp()) continue;
            giveBack(other);
            dispatch(idle);
            return;
        }
    }

    // A follow-up its office dropped before it ran goes back to the front of the queue.
    void giveBack(Slot& slot) {
        if (!slot.followUp) return;
        queue_.push_front(slot.followUp->record);
        slot.followUp.reset();
    }

    void startOffice(Slot& slot) {
        slot.starting.emplace().start();
        slot.office->start();
    }

    void dispatch(Slot& slot) {
        const std::size_t index = queue_.front();
        queue_.pop_front();
        dispatch(slot, index);
    }

    void dispatch(Slot& slot, std::size_t index) {
        const FileRecord& record = records_[index];
        Work work;
        work.record = index;
        work.clock.start();
        work.started = QDateTime::currentDateTime();
        QElapsedTimer checks;
        checks.start();
        // The source may have changed since the batch was planned.
        if (const CheckProblem problem = SourceCheckProblem(record.source); problem.code) {
            times_.add(StageTimes::kChecksBefore, checks);
            return fail(work, problem.text, problem.code);
        }
        work.source = IdentityOf(record.source);
        if (check_.existingOutput) {
            // Read where it stands: nothing is written.
            times_.add(StageTimes::kChecksBefore, checks);
            return begin(slot, std::move(work), record.output);
        }
        try {
            work.output = std::make_unique<OutputFile>(record.output, format_,
                                                       slot.office->officeProcessId());
            // A folder removed since the batch began is not made again by the office.
            work.output->expectFolder(folders_[ExtractFolder(record.output)]);
            work.output->checkFolder();
            if (work.source) work.output->carryTimeOf(*work.source);
        } catch (const Failure& failure) {
            times_.add(StageTimes::kChecksBefore, checks);
            fail(work, failure.description(), "output_folder");
            return;
        }
        times_.add(StageTimes::kChecksBefore, checks);
        if (comparisons_) drawingOffices_.insert(slot.office->officeProcessId());
        const QString target = work.output->temporary();
        begin(slot, std::move(work), target);
    }

    void begin(Slot& slot, Work work, const QString& target) {
        const FileRecord& record = records_[work.record];
        // The office takes the check with the conversion, so a follow-up keeps its own.
        if (hooks_.choicesOf)
            slot.office->setContentCheck(checkOf(hooks_.choicesOf(work.record)));
        work.office.start();
        slot.office->beginConversion(record.source, target, WriterInputFilter(record.source),
                                     format_.filter);
        // A ready office starts it at once; a busy one holds it as its follow-up.
        (slot.underWay ? slot.followUp : slot.underWay) = std::move(work);
    }

    ContentCheck checkOf(const OfficePool::Choices& choices) const {
        ContentCheck check = check_;
        check.enabled = choices.readBack;
        check.policy = ContentPolicy{choices.failOnLoss};
        check.reshaping = choices.reshape ? format_.reshaping : Reshaping();
        check.ownReading = choices.readBackInOffice ? nullptr : format_.ownReading;
        return check;
    }

    void finish(Work& work, const OfficeOutcome& outcome) {
        // The drawings go whatever becomes of the file, unless they are compared.
        RenderedPages drawn = outcome.renderedPages;
        const struct Drawings {
            const RenderedPages& pages;
            ~Drawings() { RemoveDrawings(pages); }
        } drawings{drawn};
        if (sourceChanged(work)) return;
        if (outcome.failure) {
            const FileRecord& record = records_[work.record];
            const CheckProblem problem = CodedOfficeFailure(
                record.source, record.output, work.output ? work.output->temporary() : QString(),
                outcome.failure->description(), officeFailureCode(outcome));
            return fail(work, problem.text, problem.code);
        }
        FileRecord& record = records_[work.record];
        QElapsedTimer committing;
        committing.start();
        // Each step names what its failure means.
        const char* code = "content_lost";
        try {
            checkContent(record, outcome, code);
            if (!work.output) record.status = FileStatus::kConverted;
            if (!work.output) return ended(work);
            code = "not_written";
            // Read back, it passed its format check where the office worked.
            if (outcome.outputContent) work.output->formatChecked();
            placement_.put(*work.output, record, work.started, code);
        } catch (const Failure& failure) {
            times_.add(StageTimes::kCheckAndRename, committing);
            return fail(work, failure.description(), placementCode(failure, record, code));
        }
        times_.add(StageTimes::kCheckAndRename, committing);
        // A comparison that cannot be made is noted in the record; the file stands.
        if (!drawn.failure.isEmpty())
            record.pages = QJsonObject{{QStringLiteral("failure"), drawn.failure}};
        if (!drawn.isRendered() || !comparisons_) return ended(work);
        // The file ends once its pages are compared.
        record.seconds = secondsSince(work.clock);
        comparisons_->add(work.record, std::exchange(drawn, {}));
        comparing_.emplace(work.record, std::move(work));
    }

    void takeComparisons() {
        if (!comparisons_) return;
        for (auto& [key, figures] : comparisons_->takeEnded()) {
            records_[key].pages = std::move(figures);
            endCompared(key);
        }
    }

    void endCompared(std::size_t key) {
        const auto compared = comparing_.find(key);
        Work work = std::move(compared->second);
        comparing_.erase(compared);
        ended(work, true);
    }

    // What an office left of its drawings once every office is gone: those of a
    // file it was ended on, its store files and its locks beside them.
    void sweepDrawings() {
        if (!comparisons_) return;
        const QString& folder = check_.pagesFolder;
        for (const qint64 office : drawingOffices_)
            RemoveOfficeStoreFiles({folder + u'/', office, started_});
        for (const QString& name : DrawingLeftovers(ListFolder(folder)))
            RemoveFile(folder + u'/' + name);
    }

    // Files converted and in place whose pages wait to be compared keep their
    // outputs; their pages are not compared.
    void stopComparisons() {
        if (!comparisons_) return;
        takeComparisons();
        for (const std::size_t key : comparisons_->stop()) {
            records_[key].pages = QJsonObject{
                {QStringLiteral("failure"), QStringLiteral("the batch was stopped first")}};
            endCompared(key);
        }
    }

    // A source saved or replaced while it was converted is converted once more;
    // what the office made of the older one is never put in place.
    bool sourceChanged(Work& work) {
        FileRecord& record = records_[work.record];
        if (IdentityOf(record.source) == work.source) return false;
        if (!retried_.insert(work.record).second) {
            fail(work, QStringLiteral("%1 changed while it was converted").arg(record.source),
                 "source_changed");
            return true;
        }
        work.output.reset();
        queue_.push_front(work.record);
        return true;
    }

    // Names what the output lost; throws Failure when it must not be put in place.
    void checkContent(FileRecord& record, const OfficeOutcome& outcome, const char*& code) const {
        record.reshaped = ReshapedTexts(outcome.reshaped);
        record.reshapeCounts = outcome.reshaped;
        if (!outcome.sourceContent) return;
        record.content = QJsonObject{
            {QStringLiteral("source"), outcome.sourceContent->toJson()},
            {QStringLiteral("output"), outcome.outputContent ? outcome.outputContent->toJson()
                                                             : QJsonValue(QJsonValue::Null)}};
        if (!outcome.contentVerdict) return;
        const ContentVerdict& verdict = *outcome.contentVerdict;
        // An output with none of the text failed as a whole: no list of what it lacks.
        if (verdict.refusal != ContentVerdict::Refusal::kNoTextArrived)
            record.losses = verdict.losses;
        if (verdict.refusal == ContentVerdict::Refusal::kNoTextArrived) code = "no_text_arrived";
        if (verdict.refuses())
            throw Failure(FailureNumber::kAutomationError,
                          verdict.text(record.source, record.output));
    }

    void fail(Work& work, const QString& why, const char* code) {
        FileRecord& record = records_[work.record];
        record.status = FileStatus::kFailed;
        record.error = why;
        record.code = QLatin1String(code);
        ended(work);
    }

    // A file whose pages were compared keeps the time its conversion took.
    void ended(Work& work, bool timed = false) {
        // The temporary and what the office left beside it go now.
        work.output.reset();
        if (!timed) records_[work.record].seconds = secondsSince(work.clock);
        QElapsedTimer journal;
        journal.start();
        if (hooks_.fileEnded) hooks_.fileEnded(records_[work.record]);
        times_.add(StageTimes::kJournal, journal);
    }

    // No office could be started: nothing left can be converted.
    void failQueue() {
        const QString why = NoOfficeStartedText(slots_.front().office->startFailure());
        for (Slot& slot : slots_) requeueFreshTry(slot);
        for (const std::size_t index : queue_) {
            records_[index].status = FileStatus::kFailed;
            records_[index].error = why;
            records_[index].code = QStringLiteral("office_not_started");
            if (hooks_.fileEnded) hooks_.fileEnded(records_[index]);
        }
        queue_.clear();
    }

    FileRecords& records_;
    const OfficePool::Hooks& hooks_;
    const OutputFormat& format_;
    StageTimes& times_;
    const ContentCheck check_;
    OutputPlacement placement_;
    // With pages to compare: the comparisons, and the files that wait for theirs.
    std::optional<PageComparisons> comparisons_;
    std::map<std::size_t, Work> comparing_;
    // The offices that drew in the pages folder, and since when.
    std::set<qint64> drawingOffices_;
    const QDateTime started_ = QDateTime::currentDateTime();
    // Each output folder as the batch found it at its start.
    std::map<QString, std::optional<FolderIdentity>> folders_;
    // The records converted once more because their source changed meanwhile.
    std::set<std::size_t> retried_;
    // The records given one more try on a fresh office.
    std::set<std::size_t> freshTried_;
    std::deque<std::size_t> queue_;
    std::vector<Slot> slots_;
    // A serving pool keeps its offices while the queue is empty.
    bool serving_ = false;
};

}  // namespace

OfficePool::OfficePool(int jobs, std::chrono::milliseconds timeLimit, const OutputFormat& format)
    : jobs_(jobs),
      timeLimit_(timeLimit),
      format_(format),
      memoryLimit_(OfficeLimits::kMemoryLimitBytes) {}

void OfficePool::run(FileRecords& records, const Hooks& hooks) {
    StageTimes times;
    QElapsedTimer wall;
    wall.start();
    Batch batch(records, hooks, format_, times, readBack_, failOnLoss_, reshape_, existing_,
                pagesFolder_, pageLimit_, readBackInOffice_, audit_);
    QElapsedTimer checks;
    checks.start();
    batch.checkQueue();
    times.add(StageTimes::kChecksBefore, checks);
    const bool serving = static_cast<bool>(hooks.arrivals);
    if (batch.isEmpty() && !serving) return;
    TemporaryJournal::sweepEnded();
    // A killed run's temporaries whose journal is in a cache this run has not.
    // A folder of sources is the user's own: nothing there is swept.
    std::set<QString> sourceFolders;
    for (const FileRecord& record : records) sourceFolders.insert(ExtractFolder(record.source));
    // An audit writes nothing there, nor sweeps.
    for (const QString& folder : audit_ ? std::set<QString>() : batch.outputFolders())
        if (!sourceFolders.count(folder)) SweepOrphanedTemporaries(folder);
    const auto most = static_cast<std::size_t>(std::max(jobs_, 1));
    const auto count = serving ? most : std::min<std::size_t>(most, batch.pending());
    for (std::size_t i = 0; i < count; ++i) {
        batch.addOffice(factory_ ? factory_()
                                 : MakeOfficeEngine(timeLimit_, quietLimit_, memoryLimit_));
    }
    if (batch.work())
        batch.end();
    else
        batch.stop();
    // Calls abandoned on hung offices end once their office is gone.
    WaitForAbandonedOfficeCalls(QDeadlineTimer(OfficeLimits::kEndGrace));
    if (const QString file = StageTimes::fileFromEnvironment(); !file.isEmpty())
        times.write(file, static_cast<int>(count), secondsSince(wall));
}

}  // namespace larkspan::cli
