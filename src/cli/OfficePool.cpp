#include "OfficePool.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "conversion/FileSystemCheck.h"
#include "conversion/OutputFile.h"
#include "conversion/OutputNames.h"
#include "conversion/office/FastConverter.h"
#include "conversion/office/OfficeCall.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// How long offices that were asked to end are given before they are killed.
constexpr auto kEndGrace = std::chrono::seconds(5);

// A record an office is working on.
struct Work {
    std::size_t record = 0;
    std::unique_ptr<OutputFile> output;
    QDateTime started;
    QElapsedTimer clock;
    qint64 officeProcessId = 0;
};

struct Slot {
    std::unique_ptr<FastConverter> office;
    std::optional<Work> work;
};

// An office that ends in the middle of a save leaves, beside the file it wrote,
// its lock file and its own temporary file ("lu" + its process id + ".tmp").
void removeOfficeLeftovers(const Work& work) {
    const QString temporary = work.output->temporary();
    const QString folder = ExtractFolder(temporary);
    QFile::remove(folder + QStringLiteral(".~lock.") + ExtractFileName(temporary) + u'#');
    if (work.officeProcessId <= 0) return;
    const QStringList pattern{QStringLiteral("lu%1*.tmp").arg(work.officeProcessId)};
    for (const QFileInfo& file : QDir(folder).entryInfoList(pattern, QDir::Files | QDir::Hidden)) {
        // File times may be rounded down to the second.
        if (file.lastModified().addSecs(1) >= work.started) QFile::remove(file.filePath());
    }
}

QDeadlineTimer earliest(QDeadlineTimer a, QDeadlineTimer b) {
    return a.deadline() <= b.deadline() ? a : b;
}

}  // namespace

OfficePool::OfficePool(int jobs, std::chrono::milliseconds timeLimit, const OutputFormat& format)
    : jobs_(jobs), timeLimit_(timeLimit), format_(format) {}

void OfficePool::run(FileRecords& records, const Hooks& hooks) {
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].status == FileStatus::kPending) queue.push_back(i);
    if (queue.empty()) return;

    auto stopRequested = [&] { return hooks.stopRequested && hooks.stopRequested(); };
    // Offices are started from this thread: an office dies with the thread that started it.
    std::vector<Slot> offices(static_cast<std::size_t>(std::min<qsizetype>(jobs_, queue.size())));
    for (Slot& slot : offices) {
        slot.office = std::make_unique<FastConverter>(timeLimit_);
        slot.office->start();
    }

    auto finish = [&](Work& work, const FastConverter::Outcome& outcome) {
        FileRecord& record = records[work.record];
        if (outcome.converted) {
            try {
                work.output->commit(work.started);
                record.status = FileStatus::kConverted;
            } catch (const Failure& failure) {
                record.status = FileStatus::kFailed;
                record.error = failure.description();
            }
        } else {
            record.status = FileStatus::kFailed;
            record.error = ExplainOfficeFailure(record.source, record.output,
                                                work.output->temporary(), outcome.error);
            if (outcome.officeEnded) removeOfficeLeftovers(work);
        }
        record.seconds = static_cast<double>(work.clock.nsecsElapsed()) / 1e9;
        if (hooks.fileEnded) hooks.fileEnded(record);
    };

    auto dispatch = [&](Slot& slot) {
        const std::size_t index = queue.front();
        queue.pop_front();
        FileRecord& record = records[index];
        // What the file system can tell fails the file before an office is asked.
        if (const QString problem = ProblemBeforeOffice(record.source, record.output);
            !problem.isEmpty()) {
            record.status = FileStatus::kFailed;
            record.error = problem;
            if (hooks.fileEnded) hooks.fileEnded(record);
            return;
        }
        Work work;
        work.record = index;
        work.clock.start();
        work.started = QDateTime::currentDateTime();
        work.output = std::make_unique<OutputFile>(record.output, format_);
        work.officeProcessId = slot.office->officeProcessId();
        slot.office->convert(record.source, work.output->temporary(),
                             WriterInputFilter(record.source), format_.filter);
        slot.work = std::move(work);
    };

    auto anyNews = [&] {
        return stopRequested() || std::any_of(offices.begin(), offices.end(), [](const Slot& slot) {
                   return slot.office->hasNews();
               });
    };

    bool stopped = false;
    for (;;) {
        if (stopRequested()) {
            stopped = true;
            break;
        }
        for (Slot& slot : offices) {
            const auto outcome = slot.office->poll();
            std::optional<Work> done;
            if (outcome && slot.work) done.swap(slot.work);
            // The office gets its next document before the last one's output is checked.
            while (!queue.empty() && slot.office->isReady() && !slot.work) dispatch(slot);
            if (done) finish(*done, *outcome);
        }

        const bool working = std::any_of(offices.begin(), offices.end(),
                                         [](const Slot& slot) { return slot.work.has_value(); });
        if (queue.empty() && !working) break;
        const auto failed = std::find_if_not(offices.begin(), offices.end(), [](const Slot& slot) {
            return slot.office->hasFailed();
        });
        if (failed == offices.end()) {
            // No office could be started: nothing left can be converted.
            const QString why = QStringLiteral("No office could be started: %1")
                                    .arg(offices.front().office->failure());
            for (const std::size_t index : queue) {
                records[index].status = FileStatus::kFailed;
                records[index].error = why;
                if (hooks.fileEnded) hooks.fileEnded(records[index]);
            }
            queue.clear();
            break;
        }

        QDeadlineTimer wakeUp(kTickInterval);
        for (const Slot& slot : offices) wakeUp = earliest(wakeUp, slot.office->deadline());
        waitExcludingUserInput(anyNews, wakeUp);
        if (hooks.tick) hooks.tick();
    }

    if (stopped) {
        // Ctrl-C means now: the offices are ended at once, their documents dropped.
        for (Slot& slot : offices) {
            slot.office->kill();
            if (slot.work) {
                FileRecord& record = records[slot.work->record];
                record.status = FileStatus::kInterrupted;
                record.error =
                    QStringLiteral("The batch was stopped while this file was converted.");
                record.seconds = static_cast<double>(slot.work->clock.nsecsElapsed()) / 1e9;
                removeOfficeLeftovers(*slot.work);
                slot.work.reset();
            }
        }
        for (const std::size_t index : queue) {
            records[index].status = FileStatus::kInterrupted;
            records[index].error = QStringLiteral("The batch was stopped before this file.");
        }
    } else {
        for (Slot& slot : offices) slot.office->beginEnd();
        waitExcludingUserInput(
            [&] {
                return stopRequested() ||
                       std::none_of(offices.begin(), offices.end(), [](const Slot& slot) {
                           return slot.office->isOfficeRunning();
                       });
            },
            QDeadlineTimer(kEndGrace));
        for (Slot& slot : offices) slot.office->kill();
    }
    offices.clear();
    // Calls abandoned on hung offices end once their office is gone.
    OfficeCall::waitForAllCalls(QDeadlineTimer(kEndGrace));
}

}  // namespace larkspan::cli
