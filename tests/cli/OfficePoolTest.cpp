// The pool's scheduling against scripted offices: dispatch, the time limit,
// replacement, failed starts and stop, without a real office.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "PoolTestCache.h"
#include "cli/OfficePool.h"
#include "conversion/office/engine/ConversionOffice.h"
#include "support/TestEnvironment.h"

namespace larkspan::cli {
namespace {

// What the scripted offices of one run did.
struct OfficeLog {
    // Counts every call of start() on any office sharing this log, failed ones included; the tests
    // compare it with the case's expected number of starts.
    int starts = 0;
    // The first this many starts, counted over all offices of the log, fail: with 1 the first
    // start fails and the second succeeds, and with 99 none in a run succeed.
    int startsToFail = 0;
    // Both isWornOut() and canTakeFollowUp() compare each office's document count with this share.
    int documentsPerOffice = 1000;
    // Source file name -> process id of the office that was given it.
    std::map<QString, qint64> givenTo;
    // Source file name -> the office the journal of temporaries named as the
    // target's writer when the office was given it (0: none).
    std::map<QString, qint64> listedWriter;
    // Source file name -> how many times an office wrote its output.
    std::map<QString, int> written;
    // A process id enters at a successful start and leaves at beginEnd() or kill(); the tests
    // expect it empty once the pool has run.
    std::set<qint64> running;
    // Pre-incremented at each successful start, so the first office that starts gets 1001 and the
    // second 1002; failed starts take no id.
    qint64 nextProcessId = 1000;
};

// WriteOnly truncates, so writing an empty array empties the file; a failed open ends only this
// helper, while the test goes on and reports the path.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Appends a few bytes so that both the size and the content of the source change under the pool.
void appendTo(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append)) << path.toStdString();
    file.write(" and more");
}

// Returns "(none)" when the file can't be opened, so a missing file compares unequal to any
// expected content.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// An office whose every step is news at once; what it does with a document is
// written in the source's name: "hangs" (ended past its time limit, leaving its
// lock and own temporary beside the target), "quiet" (ended for making no
// progress when it loaded other documents before; with "always" on a fresh
// office too), "fails" (the office refuses it),
// "edited" (see convert()),
// "slow" (converts at the third look, storing through an "lu" file of its own
// beside the target meanwhile, as the real office does), anything else
// converts. Like the real one, it takes a second document to start when the
// first ends, and a store whose file was removed under it fails.
class ScriptedOffice final : public ConversionOffice {
public:
    // Every office the factory makes shares one log, so start counts, process ids and write counts
    // run on across replacements.
    explicit ScriptedOffice(OfficeLog& log) : log_(log) {}

    // Resets the per-process counters first, so a restarted office gets a fresh share and a fresh
    // loaded count.
    void start() override {
        ++log_.starts;
        documents_ = 0;
        loaded_ = 0;
        // A failed start leaves the process id as it was and adds nothing to the running set, so
        // the pool sees only hasFailed().
        if (log_.starts <= log_.startsToFail) {
            ++failedStarts_;
            state_ = State::kFailed;
            return;
        }
        processId_ = ++log_.nextProcessId;
        log_.running.insert(processId_);
        // The next poll() turns this into kReady, so the pool must poll before it can hand over a
        // document.
        state_ = State::kStarting;
    }
    bool isIdle() const override { return state_ == State::kIdle; }
    bool isReady() const override { return state_ == State::kReady; }
    bool hasFailed() const override { return state_ == State::kFailed; }
    QString startFailure() const override { return QStringLiteral("The office would not start."); }
    int failedStarts() const override { return failedStarts_; }
    bool isWornOut() const override { return documents_ >= log_.documentsPerOffice; }

    void setContentCheck(const ContentCheck& check) override { check_ = check; }
    // At most one document can queue behind the current one, only while busy, and only while the
    // queued one would still fit in the office's share.
    bool canTakeFollowUp() const override {
        return state_ == State::kBusy && !followUp_ && documents_ < log_.documentsPerOffice;
    }
    // The third parameter is ignored; the output filter must be the Word 97 one for every document
    // the pool hands over.
    void beginConversion(const QString& source, const QString& target, const QString&,
                         const QString& outputFilter) override {
        // The pool may hand over a document only to a ready office, or as a follow-up to a busy
        // one that can take it.
        EXPECT_TRUE(state_ == State::kReady || canTakeFollowUp());
        EXPECT_EQ(outputFilter, "MS Word 97");
        log_.givenTo[QFileInfo(source).fileName()] = processId_;
        // The journal is read at handoff time, so the test can check that the pool named this
        // office as the writer of the target before asking it.
        log_.listedWriter[QFileInfo(source).fileName()] = listedWriterOf(target);
        ++documents_;
        // A document handed to a busy office only queues; poll() makes it current once the current
        // one ends with the office ready.
        if (state_ == State::kBusy) {
            followUp_.emplace(source, target);
            return;
        }
        source_ = source;
        target_ = target;
        looks_ = 0;
        state_ = State::kBusy;
    }
    // Undoes the count made in beginConversion(), so a withdrawn file does not use up the office's
    // share; returns false when nothing is queued.
    bool withdrawFollowUp() override {
        if (!followUp_) return false;
        followUp_.reset();
        --documents_;
        return true;
    }

    // Only these states move on in poll(); kReady, kIdle and kFailed wait for a call from the
    // pool.
    bool hasNews() const override {
        return state_ == State::kStarting || state_ == State::kBusy || state_ == State::kEnding;
    }
    std::optional<OfficeOutcome> poll() override {
        switch (state_) {
            case State::kStarting:
                state_ = State::kReady;
                return std::nullopt;
            case State::kEnding:
                state_ = State::kIdle;
                return std::nullopt;
            case State::kBusy: {
                // For a "slow" source each poll raises looks_: at 1 the store file is begun, at 2
                // nothing happens, and at 3 the test fails and the document converts.
                if (QFileInfo(source_).fileName().contains(QLatin1String("slow")) && ++looks_ < 3) {
                    if (looks_ == 1) beginStore();
                    return std::nullopt;
                }
                OfficeOutcome outcome = convert();
                // The hang and quiet paths call kill(), which leaves the office idle and drops any
                // follow-up, so only an office that ended its document ready moves on to the
                // queued one.
                if (state_ == State::kReady && followUp_) {
                    // The exchange empties followUp_, so canTakeFollowUp() can be true again while
                    // the new current document converts.
                    std::tie(source_, target_) = *std::exchange(followUp_, std::nullopt);
                    looks_ = 0;
                    state_ = State::kBusy;
                }
                return outcome;
            }
            default:
                return std::nullopt;
        }
    }
    // No deadline ever comes from here; an overrun is reported by convert() through an outcome
    // with the office ended.
    QDeadlineTimer deadline() const override { return QDeadlineTimer(QDeadlineTimer::Forever); }
    // The office ends at once; poll() notices.
    void beginEnd() override {
        // The process counts as gone at once; the next poll() reaches kIdle.
        state_ = State::kEnding;
        log_.running.erase(processId_);
    }
    // The deadline and callback are ignored: a live office passes through beginEnd(), then kill()
    // clears what is left.
    void end(QDeadlineTimer, const std::function<bool()>&) override {
        if (state_ != State::kIdle && state_ != State::kFailed) beginEnd();
        kill();
    }
    // kFailed is kept so that hasFailed() still reports a failed start after the office is killed.
    void kill() override {
        followUp_.reset();
        if (state_ != State::kFailed) state_ = State::kIdle;
        log_.running.erase(processId_);
    }
    bool isOfficeRunning() const override { return log_.running.count(processId_) > 0; }
    // Reports 0 once the process has left the running set.
    qint64 officeProcessId() const override { return isOfficeRunning() ? processId_ : 0; }

private:
    enum class State { kIdle, kStarting, kReady, kBusy, kEnding, kFailed };
    ContentCheck check_;

    // Scans each temporaries-*.list journal in the cache's larkspan folder for a line of three
    // tab-separated fields whose first, percent-decoded, equals the path; it returns the second
    // field as the writer's id, and 0 when no line matches.
    static qint64 listedWriterOf(const QString& temporary) {
        const QDir journals(cacheFolder().path() + QStringLiteral("/larkspan"));
        for (const QString& name : journals.entryList({QStringLiteral("temporaries-*.list")})) {
            QFile journal(journals.filePath(name));
            if (!journal.open(QIODevice::ReadOnly)) continue;
            while (!journal.atEnd()) {
                const QList<QByteArray> fields = journal.readLine().trimmed().split('\t');
                if (fields.size() == 3 && QUrl::fromPercentEncoding(fields[0]) == temporary)
                    return fields[1].toLongLong();
            }
        }
        return 0;
    }

    // Checks the name in a fixed order: quiet, hangs, then the store, fails, and the normal write;
    // the first two end the office, the rest leave it ready.
    OfficeOutcome convert() {
        const QString name = QFileInfo(source_).fileName();
        // earlier is how many documents this process took before this one, so it is 0 for the
        // first document after start().
        const int earlier = loaded_++;
        // "b quiet" as the second document of office 1001 has earlier 1: the office is ended and a
        // fresh try is offered. On 1002 as a first document it converts. "a quiet always" as a
        // first document is ended without that offer.
        if (name.contains(QLatin1String("quiet")) &&
            (earlier > 0 || name.contains(QLatin1String("always")))) {
            kill();
            OfficeOutcome outcome = outcomeOf(
                Failure(FailureNumber::kOfficeUnavailable,
                        QStringLiteral("The office stopped making progress on %1 for 1 seconds "
                                       "and was ended.")
                            .arg(name)),
                true);
            outcome.worthAFreshOffice = earlier > 0;
            return outcome;
        }
        // Leaves a lock file, an office temporary and a half-written target beside the output, so
        // the folder check at the end of the test shows whether the pool clears them.
        if (name.contains(QLatin1String("hangs"))) {
            const QFileInfo target(target_);
            writeFile(target.path() + QStringLiteral("/.~lock.") + target.fileName() + u'#', "l");
            writeFile(target.path() + QStringLiteral("/lu%1x.tmp").arg(processId_), "t");
            writeFile(target_, "half");
            kill();
            return outcomeOf(Failure(FailureNumber::kOfficeUnavailable,
                                     QStringLiteral("The office did not answer within 1 seconds "
                                                    "and was ended.")),
                             true);
        }
        // Set before the remaining outcomes, so a refused document or a failed store leaves the
        // office ready for the next one.
        state_ = State::kReady;
        // "edited": the user saves the source while it converts, the first time
        // or, with "always", every time.
        if (++log_.written[name] == 1 || name.contains(QLatin1String("always")))
            if (name.contains(QLatin1String("edited"))) appendTo(source_);
        // The exchange clears store_ in both cases; if the office's own store file was removed
        // under it, the store fails the way the office's error text reads.
        if (!store_.isEmpty() && !QFile::remove(std::exchange(store_, QString())))
            return outcomeOf(Failure(FailureNumber::kAutomationError,
                                     QStringLiteral("SfxBaseModel::impl_store <%1> failed: "
                                                    "0x302(Error Area:Io Class:NotExists Code:2)")
                                         .arg(target_)));
        // A refused document fails alone: the office is not ended, unlike the hang and quiet
        // paths.
        if (name.contains(QLatin1String("fails")))
            return outcomeOf(Failure(FailureNumber::kAutomationError,
                                     QStringLiteral("The office could not load %1.").arg(source_)));
        writeFile(target_, test::MinimalWord97Bytes());
        OfficeOutcome outcome = outcomeOf(std::nullopt);
        // Content is read back only when the pool turned the check on through setContentCheck().
        if (check_.enabled) readBack(name, outcome);
        return outcome;
    }

    void beginStore() {
        // The name holds the process id, so the stores of two offices in one folder never share a
        // file.
        store_ = QFileInfo(target_).path() + QStringLiteral("/lu%1store.tmp").arg(processId_);
        writeFile(store_, "t");
    }

    OfficeOutcome outcomeOf(std::optional<Failure> failure, bool officeEnded = false) const {
        OfficeOutcome outcome;
        outcome.failure = std::move(failure);
        outcome.officeEnded = officeEnded;
        // Every outcome carries the process it came from, including those of an office that was
        // just killed.
        outcome.officeProcessId = processId_;
        return outcome;
    }

    // The output of "empty" holds no text, that of "loses" lacks the table.
    void readBack(const QString& name, OfficeOutcome& outcome) const {
        // The source always holds one text and one table; "empty" loses both in the output, and
        // "loses" loses the table.
        ContentSummary source;
        source.addText(QStringLiteral("Kind regards"));
        source.tables = 1;
        outcome.sourceContent = source;
        ContentSummary output = source;
        if (name.contains(QLatin1String("empty"))) output = ContentSummary();
        if (name.contains(QLatin1String("loses"))) output.tables = 0;
        // An output summary exists only when the pool's output check accepts the target; otherwise
        // JudgeContent gets a null output.
        if (check_.outputCheck && check_.outputCheck(target_)) outcome.outputContent = output;
        outcome.contentVerdict = JudgeContent(
            source, outcome.outputContent ? &*outcome.outputContent : nullptr, {}, check_.policy);
    }

    // A reference: the log must outlive every office the factory makes.
    OfficeLog& log_;
    State state_ = State::kIdle;
    // Documents handed to this process, a queued follow-up included; start() resets it.
    int documents_ = 0;
    // Documents this process has worked on.
    int loaded_ = 0;
    // Counted per office object, unlike the starts in the log.
    int failedStarts_ = 0;
    qint64 processId_ = 0;
    QString source_;
    QString target_;
    // How many times poll() has looked at the current "slow" document.
    int looks_ = 0;
    // The office's own file of the store under way.
    QString store_;
    // The queued document as source and target; poll() makes it current, while kill() and
    // withdrawFollowUp() drop it.
    std::optional<std::pair<QString, QString>> followUp_;
};

struct PoolCase {
    const char* name;
    std::vector<const char*> sources;
    // The number of offices the pool runs side by side.
    int jobs = 1;
    int documentsPerOffice = 1000;
    int startsToFail = 0;
    // The pool is asked to stop once this many files have ended; 0 never.
    int stopAfter = 0;
    // Per source, in order: the status it must end with.
    std::vector<FileStatus> statuses;
    // The expected total of start() calls, failed ones included.
    int starts = 1;
    // A text every failed or interrupted record's message holds.
    const char* error = "";
    // Sources the office started second must have converted.
    std::vector<const char*> bySecondOffice = {};
};

class OfficePoolTest : public ::testing::TestWithParam<PoolCase> {};

// Each case runs the batch on offices from the factory, then checks statuses, start count, each
// office's share, the offices that converted each file, and that only sources and finished outputs
// remain.
TEST_P(OfficePoolTest, SchedulesTheBatch) {
    ASSERT_TRUE(kCacheRedirected);
    const PoolCase& c = GetParam();
    QTemporaryDir folder;
    FileRecords records;
    // Each source is an .odt file with the case's name; its planned output is the .doc file beside
    // it.
    for (const char* name : c.sources) {
        const QString source = folder.filePath(QString::fromUtf8(name) + ".odt");
        writeFile(source, "PK source");
        FileRecord record;
        record.source = source;
        record.output = folder.filePath(QString::fromUtf8(name) + ".doc");
        records.push_back(record);
    }
    OfficeLog log;
    log.startsToFail = c.startsToFail;
    log.documentsPerOffice = c.documentsPerOffice;
    // The one-second limit matches the "1 seconds" in the texts the offices give when they end a
    // document.
    OfficePool pool(c.jobs, std::chrono::seconds(1));
    // Called for each office the pool starts, replacements included.
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });
    int ended = 0;
    OfficePool::Hooks hooks;
    hooks.fileEnded = [&](const FileRecord&) { ++ended; };
    // With stopAfter 2, the stop is asked for once a and b have ended, and the rest end as not
    // converted.
    hooks.stopRequested = [&] { return c.stopAfter > 0 && ended >= c.stopAfter; };

    pool.run(records, hooks);

    ASSERT_EQ(records.size(), c.statuses.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].source.toStdString());
        EXPECT_EQ(StatusName(records[i].status), StatusName(c.statuses[i]))
            << records[i].error.toStdString();
        // A converted file must have its output on disk; any other file's error must hold the
        // case's text.
        if (records[i].status == FileStatus::kConverted)
            EXPECT_TRUE(QFileInfo(records[i].output).isFile());
        else
            EXPECT_TRUE(records[i].error.contains(QString::fromUtf8(c.error)))
                << records[i].error.toStdString();
    }
    EXPECT_EQ(log.starts, c.starts);
    // No office is given more than its share.
    std::map<qint64, int> documentsPerProcess;
    // givenTo keeps only the last office a file went to, so a file retried on a fresh office
    // counts for that office alone.
    for (const auto& [source, processId] : log.givenTo) ++documentsPerProcess[processId];
    for (const auto& [processId, count] : documentsPerProcess)
        EXPECT_LE(count, c.documentsPerOffice);
    // Only the watch test expects a file to be written twice; here each source is written once.
    for (const auto& [source, count] : log.written) EXPECT_EQ(count, 1) << source.toStdString();
    for (const char* name : c.bySecondOffice)
        EXPECT_EQ(log.givenTo[QString::fromUtf8(name) + ".odt"], 1002) << name;
    // With several offices and no stop, the number of distinct processes that got work must equal
    // the number of starts.
    if (c.jobs > 1 && c.stopAfter == 0) {
        EXPECT_EQ(documentsPerProcess.size(), std::size_t(c.starts)) << "an office stayed unused";
    }
    // Only finished outputs and the sources are left: no temporary, lock or office file.
    QStringList expected;
    for (const FileRecord& record : records) {
        expected << QFileInfo(record.source).fileName();
        if (record.status == FileStatus::kConverted)
            expected << QFileInfo(record.output).fileName();
    }
    expected.sort();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_TRUE(log.running.empty()) << "an office was left running";
}

// lost holds the loss texts the record must list; error has %1 for the output path.
struct ContentCase {
    const char* name;
    const char* source;
    bool failOnLoss;
    FileStatus status;
    QStringList lost;
    QString error;
};

class PoolContentTest : public ::testing::TestWithParam<ContentCase> {};

// What the office read back decides what is put in place.
TEST_P(PoolContentTest, ComparesEachOutputBeforePuttingItInPlace) {
    ASSERT_TRUE(kCacheRedirected);
    const ContentCase& c = GetParam();
    QTemporaryDir folder;
    FileRecord record;
    record.source = folder.filePath(QString::fromUtf8(c.source) + ".odt");
    record.output = folder.filePath(QString::fromUtf8(c.source) + ".doc");
    writeFile(record.source, "PK source");
    // This file stays in place when the output fails the check and is replaced when it converts.
    writeFile(record.output, "older file");
    // Planned over the older file, which it may replace.
    record.outputExisted = true;
    FileRecords records{record};
    OfficeLog log;
    OfficePool pool(1, std::chrono::seconds(1));
    pool.setFailOnLoss(c.failOnLoss);
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });

    pool.run(records, {});

    EXPECT_EQ(StatusName(records[0].status), StatusName(c.status));
    QStringList lost;
    for (const ContentLoss& loss : records[0].losses) lost << loss.text;
    EXPECT_EQ(lost, c.lost);
    EXPECT_EQ(records[0].error, c.error.arg(record.output));
    // The record keeps its content figures in either case.
    EXPECT_FALSE(records[0].content.isEmpty());
    QFile output(record.output);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.readAll(), c.status == FileStatus::kConverted ? test::MinimalWord97Bytes()
                                                                   : QByteArray("older file"));
    // Two files are expected, the source and the output; anything more is a temporary that was
    // left.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "a temporary was left";
}

// For "loses", readBack() drops the one table, so the loss reads "1 of 1 tables": it is kept
// without fail-on-loss and fails with it. For "empty", all text is gone, and the file fails even
// without fail-on-loss.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PoolContentTest,
    ::testing::Values(
        ContentCase{"all_arrived", "letter", false, FileStatus::kConverted, {}, {}},
        ContentCase{
            "all_arrived_with_on_loss_fail", "letter", true, FileStatus::kConverted, {}, {}},
        ContentCase{"a_loss_is_kept_and_named",
                    "loses",
                    false,
                    FileStatus::kConverted,
                    {QStringLiteral("1 of 1 tables")},
                    {}},
        ContentCase{"a_loss_fails_with_on_loss_fail",
                    "loses",
                    true,
                    FileStatus::kFailed,
                    {QStringLiteral("1 of 1 tables")},
                    QStringLiteral("%1 lost 1 of 1 tables: nothing was put in place.")},
        ContentCase{"none_of_the_text_always_fails",
                    "empty",
                    false,
                    FileStatus::kFailed,
                    {},
                    QStringLiteral("The output of empty.odt holds none of its text: nothing "
                                   "was put in place.")}),
    [](const auto& info) { return std::string(info.param.name); });

using S = FileStatus;
// With a share of two, five files go to offices as 2, 2 and 1, so three starts. For "a quiet
// always" as a first document there is no fresh try, and 1001 ends. b converts on 1002. "c quiet
// always" on 1002 gets one fresh try on 1003 and fails again, and d takes 1004, giving four
// starts.
INSTANTIATE_TEST_SUITE_P(
    Scripts, OfficePoolTest,
    ::testing::Values(
        PoolCase{.name = "two_offices_share_the_batch",
                 .sources = {"a", "b", "c", "d", "e", "f"},
                 .jobs = 2,
                 .statuses = {S::kConverted, S::kConverted, S::kConverted, S::kConverted,
                              S::kConverted, S::kConverted},
                 .starts = 2},
        PoolCase{.name = "a_hung_office_costs_its_file_and_a_fresh_one_takes_the_next",
                 .sources = {"a", "b hangs", "c"},
                 .statuses = {S::kConverted, S::kFailed, S::kConverted},
                 .starts = 2,
                 .error = "did not answer within 1 seconds"},
        PoolCase{.name = "files_waiting_behind_a_hung_one_go_to_a_fresh_office",
                 .sources = {"a", "b hangs", "c", "d"},
                 .statuses = {S::kConverted, S::kFailed, S::kConverted, S::kConverted},
                 .starts = 2,
                 .error = "did not answer within 1 seconds",
                 .bySecondOffice = {"c", "d"}},
        PoolCase{.name = "a_file_ended_as_quiet_on_a_used_office_converts_on_a_fresh_one",
                 .sources = {"a", "b quiet", "c"},
                 .statuses = {S::kConverted, S::kConverted, S::kConverted},
                 .starts = 2,
                 .bySecondOffice = {"b quiet", "c"}},
        PoolCase{.name = "the_fresh_try_is_kept_from_the_other_used_office",
                 .sources = {"a", "b", "c", "d quiet", "e", "f"},
                 .jobs = 2,
                 .statuses = {S::kConverted, S::kConverted, S::kConverted, S::kConverted,
                              S::kConverted, S::kConverted},
                 .starts = 3},
        PoolCase{.name = "a_hang_gets_one_fresh_try_and_a_first_document_none",
                 .sources = {"a quiet always", "b", "c quiet always", "d"},
                 .statuses = {S::kFailed, S::kConverted, S::kFailed, S::kConverted},
                 .starts = 4,
                 .error = "stopped making progress"},
        PoolCase{.name = "an_office_out_of_work_takes_the_file_waiting_behind_a_slow_one",
                 .sources = {"a slow", "b", "c"},
                 .jobs = 2,
                 .statuses = {S::kConverted, S::kConverted, S::kConverted},
                 .starts = 2,
                 .bySecondOffice = {"b", "c"}},
        PoolCase{
            .name = "a_file_taken_back_leaves_the_store_under_way_alone",
            .sources = {"a", "b slow", "c", "d", "e"},
            .jobs = 2,
            .statuses = {S::kConverted, S::kConverted, S::kConverted, S::kConverted, S::kConverted},
            .starts = 2,
            .bySecondOffice = {"c", "d", "e"}},
        PoolCase{.name = "a_refused_document_fails_alone_on_the_same_office",
                 .sources = {"a fails", "b"},
                 .statuses = {S::kFailed, S::kConverted},
                 .error = "The office could not load"},
        PoolCase{
            .name = "a_worn_out_office_is_replaced_between_documents",
            .sources = {"a", "b", "c", "d", "e"},
            .documentsPerOffice = 2,
            .statuses = {S::kConverted, S::kConverted, S::kConverted, S::kConverted, S::kConverted},
            .starts = 3},
        PoolCase{.name = "a_start_that_fails_once_is_tried_again",
                 .sources = {"a", "b"},
                 .startsToFail = 1,
                 .statuses = {S::kConverted, S::kConverted},
                 .starts = 2},
        PoolCase{.name = "offices_that_never_start_fail_every_file",
                 .sources = {"a", "b", "c"},
                 .startsToFail = 99,
                 .statuses = {S::kFailed, S::kFailed, S::kFailed},
                 .starts = OfficeLimits::kStartAttempts,
                 .error = "No office could be started: The office would not start."},
        PoolCase{.name = "a_stop_interrupts_the_rest_and_ends_the_offices",
                 .sources = {"a", "b", "c", "d", "e"},
                 .stopAfter = 2,
                 .statuses = {S::kConverted, S::kConverted, S::kNotConverted, S::kNotConverted,
                              S::kNotConverted},
                 .error = "The batch was stopped"}),
    [](const auto& info) { return std::string(info.param.name); });

// What happens to a file of the batch while the first one converts.
enum class Meanwhile { kNothing, kEmptied, kMadeAPipe, kOutputAppears };

// One case of a file that changes between planning and its turn, and the policy for outputs that
// appeared.
struct WatchCase {
    const char* name;
    const char* source;
    Meanwhile meanwhile;
    // The pool's policy for an output found where none was planned.
    ExistingOutputs existing;
    FileStatus status;
    // With {source}, {output} (as planned) and {at} (where it ended) for the paths.
    const char* error;
    const char* note;
    // The file name the record ends with.
    const char* output;
    // What the planned output holds at the end: "word" for a new output.
    QByteArray planned;
    // The expected number of attempts at the second source, as counted in the log.
    int writes;
};

class PoolWatchTest : public ::testing::TestWithParam<WatchCase> {};

// A source is checked again at its turn and watched while it converts; an
// output never replaces a file that appeared since the batch was planned.
TEST_P(PoolWatchTest, LosesNothingToChangesDuringTheBatch) {
    ASSERT_TRUE(kCacheRedirected);
    const WatchCase& c = GetParam();
    QTemporaryDir folder;
    FileRecords records(2);
    records[0].source = folder.filePath("first.odt");
    records[0].output = folder.filePath("first.doc");
    records[1].source = folder.filePath(QString::fromUtf8(c.source) + ".odt");
    records[1].output = folder.filePath(QString::fromUtf8(c.source) + ".doc");
    for (const FileRecord& record : records) writeFile(record.source, "PK source");
    const QString source = records[1].source;
    const QString planned = records[1].output;
    // Except when the output is to appear during the run, the planned output already exists and is
    // marked as existing at planning.
    if (c.meanwhile != Meanwhile::kOutputAppears) {
        writeFile(planned, "older file");
        records[1].outputExisted = true;
    }
    OfficeLog log;
    OfficePool pool(1, std::chrono::seconds(1));
    pool.setExisting(c.existing);
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });
    OfficePool::Hooks hooks;
    // Acts only when first.odt ends, so the change falls after planning.
    hooks.fileEnded = [&](const FileRecord& ended) {
        if (ended.source != records[0].source) return;
        if (c.meanwhile == Meanwhile::kEmptied) writeFile(source, "");
        if (c.meanwhile == Meanwhile::kMadeAPipe) {
            // Replaces the source with a named pipe of the same name; a failure stops only this
            // hook.
            ASSERT_TRUE(QFile::remove(source) && ::mkfifo(QFile::encodeName(source), 0600) == 0);
        }
        if (c.meanwhile == Meanwhile::kOutputAppears) writeFile(planned, "someone else's");
    };

    pool.run(records, hooks);

    const FileRecord& record = records[1];
    // Puts the real paths in place of {source}, {output} and {at} in the case's texts.
    const auto paths = [&](const char* text) {
        return QString::fromUtf8(text)
            .replace("{source}", source)
            .replace("{output}", planned)
            .replace("{at}", record.output);
    };
    EXPECT_EQ(StatusName(record.status), StatusName(c.status)) << record.error.toStdString();
    EXPECT_EQ(record.error, paths(c.error));
    EXPECT_EQ(record.note, paths(c.note));
    // When the output had to make way, it ends beside the planned one, as in "letter (2).doc".
    EXPECT_EQ(record.output, folder.filePath(QString::fromUtf8(c.output)));
    EXPECT_EQ(readFile(planned), c.planned == "word" ? test::MinimalWord97Bytes() : c.planned);
    // An output moved aside must hold the converted bytes, while the planned path keeps the other
    // file.
    if (record.output != planned) {
        EXPECT_EQ(readFile(record.output), test::MinimalWord97Bytes());
    }
    EXPECT_EQ(log.written[QFileInfo(source).fileName()], c.writes);
    EXPECT_EQ(StatusName(records[0].status), "converted");
}

using E = ExistingOutputs;
// For "edited", the first attempt changes the source, a second attempt converts, and there are two
// writes. For "edited always", both attempts change it, so it fails and the older output stays.
// The other cases change the file only once, so each has one write.
INSTANTIATE_TEST_SUITE_P(
    Changes, PoolWatchTest,
    ::testing::Values(
        WatchCase{"a_source_saved_during_its_conversion_is_converted_again", "edited",
                  Meanwhile::kNothing, E::kOverwrite, S::kConverted, "", "", "edited.doc", "word",
                  2},
        WatchCase{"a_source_saved_during_each_conversion_fails_and_the_older_output_stays",
                  "edited always", Meanwhile::kNothing, E::kOverwrite, S::kFailed,
                  "{source} changed while it was converted", "", "edited always.doc", "older file",
                  2},
        WatchCase{"a_source_emptied_after_planning_fails_and_the_older_output_stays", "letter",
                  Meanwhile::kEmptied, E::kOverwrite, S::kFailed, "The document {source} is empty.",
                  "", "letter.doc", "older file", 1},
        WatchCase{"a_source_made_a_pipe_is_refused_at_once", "letter", Meanwhile::kMadeAPipe,
                  E::kOverwrite, S::kFailed, "{source} is neither a regular file nor a folder.", "",
                  "letter.doc", "older file", 1},
        WatchCase{"an_output_that_appeared_is_skipped_with_skip", "letter",
                  Meanwhile::kOutputAppears, E::kSkip, S::kSkipped, "",
                  "{output} was written by someone else during the batch", "letter.doc",
                  "someone else's", 1},
        WatchCase{"an_output_that_appeared_fails_with_fail", "letter", Meanwhile::kOutputAppears,
                  E::kFail, S::kFailed,
                  "The output {output} appeared during the batch: it was left as it is.", "",
                  "letter.doc", "someone else's", 1},
        WatchCase{"an_output_that_appeared_makes_way_with_overwrite", "letter",
                  Meanwhile::kOutputAppears, E::kOverwrite, S::kConverted, "",
                  "{output} appeared during the batch: the output is {at}", "letter (2).doc",
                  "someone else's", 1},
        WatchCase{"an_output_that_appeared_makes_way_with_newer", "letter",
                  Meanwhile::kOutputAppears, E::kNewer, S::kConverted, "",
                  "{output} appeared during the batch: the output is {at}", "letter (2).doc",
                  "someone else's", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that fails a check needing no office fails before any office starts,
// and keeps its content.
struct CheckedSource {
    const char* name;
    const char* fileName;
    QByteArray bytes;
    // The output's file name; empty for one beside the source with the extension doc.
    const char* outputName;
    // With SOURCE and OUTPUT for the paths.
    const char* message;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const CheckedSource& c, std::ostream* os) {
    *os << c.name;
}

class OfficePoolCheckTest : public ::testing::TestWithParam<CheckedSource> {};

// Runs one source that fails a check needing no office, and expects no start, one end callback,
// and the source bytes unchanged.
TEST_P(OfficePoolCheckTest, FailsTheFileBeforeAnyOfficeStarts) {
    const CheckedSource c = GetParam();
    QTemporaryDir folder;
    const QString source = folder.filePath(c.fileName);
    writeFile(source, c.bytes);
    FileRecords records(1);
    records[0].source = source;
    // An empty outputName gives out.doc in the temporary folder.
    records[0].output = folder.filePath(*c.outputName ? c.outputName : "out.doc");
    OfficeLog log;
    OfficePool pool(1, std::chrono::seconds(1));
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });
    std::vector<QString> ended;

    // The lambda fills the first member of Hooks, the end callback, and the others are left empty.
    pool.run(records,
             {[&](const FileRecord& record) { ended.push_back(record.source); }, {}, {}, {}});

    EXPECT_EQ(records[0].status, FileStatus::kFailed);
    EXPECT_EQ(records[0].error, QString::fromUtf8(c.message)
                                    .replace("SOURCE", source)
                                    .replace("OUTPUT", records[0].output));
    EXPECT_EQ(ended, std::vector<QString>{source});
    // No office was started for a file that fails this way.
    EXPECT_EQ(log.starts, 0);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.bytes);
}

// In the first case the source is its own output; an empty file fails as empty; and a spreadsheet
// package with the .odt extension fails by the type it declares.
INSTANTIATE_TEST_SUITE_P(
    Sources, OfficePoolCheckTest,
    ::testing::Values(
        CheckedSource{"OutputIsTheSource", "letter.doc", "the user's own letter", "letter.doc",
                      "The output OUTPUT is the source itself: the source is left as it is."},
        CheckedSource{"EmptySource", "empty.odt", QByteArray(), "",
                      "The document SOURCE is empty."},
        CheckedSource{"SpreadsheetNamedOdt", "figures.odt",
                      test::mimeTypePackage("application/vnd.oasis.opendocument.spreadsheet"), "",
                      "The document SOURCE is no Writer text document: it is a spreadsheet "
                      "(application/vnd.oasis.opendocument.spreadsheet)."}),
    [](const auto& info) { return std::string(info.param.name); });

// Each temporary is journaled with the office that writes it before that
// office is asked, so a killed run's next start also removes what the office
// left beside it; and the benchmark's stage figures come out when asked for.
TEST(OfficePoolRecordsTest, JournalsTheWriterFirstAndWritesStageTimes) {
    ASSERT_TRUE(kCacheRedirected);
    QTemporaryDir folder;
    FileRecords records;
    for (const QString name : {"one", "two", "three"}) {
        FileRecord record;
        record.source = folder.filePath(name + ".odt");
        record.output = folder.filePath(name + ".doc");
        writeFile(record.source, "PK source");
        records.push_back(record);
    }
    const QString stages = folder.filePath("stages.jsonl");
    // The variable names the file for the stage figures; it is unset after the run so that later
    // tests write none.
    qputenv("LARKSPAN_STAGE_TIMES", stages.toLocal8Bit());
    OfficeLog log;
    OfficePool pool(2, std::chrono::seconds(1));
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });

    pool.run(records, {});
    qunsetenv("LARKSPAN_STAGE_TIMES");

    ASSERT_EQ(log.givenTo.size(), 3u);
    // The writer listed at handoff must be the office the file went to, so the journal line was
    // written before the office was asked.
    for (const auto& [name, office] : log.givenTo)
        EXPECT_EQ(log.listedWriter[name], office) << name.toStdString();
    QFile file(stages);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One run writes one JSON line.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject line = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(line["jobs"].toInt(), 2);
    // Each named stage must be present as a number.
    for (const char* stage : {"wall", "office start", "checks before", "office work",
                              "check and rename", "journal", "waiting", "end"})
        EXPECT_TRUE(line[QLatin1String(stage)].isDouble()) << stage;
}

}  // namespace
}  // namespace larkspan::cli
