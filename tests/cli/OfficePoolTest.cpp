// The pool's scheduling against scripted offices: dispatch, the time limit,
// replacement, failed starts and stop, without a real office.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>

#include "cli/OfficePool.h"
#include "conversion/office/ConversionOffice.h"
#include "conversion/office/OfficeEngine.h"
#include "support/TestEnvironment.h"

namespace larkspan::cli {
namespace {

// The journal of temporaries goes into a cache folder of the test's own.
const QTemporaryDir& cacheFolder() {
    static QTemporaryDir folder;
    return folder;
}
const bool kCacheRedirected = [] {
    qputenv("XDG_CACHE_HOME", cacheFolder().path().toLocal8Bit());
    return true;
}();

// What the scripted offices of one run did.
struct OfficeLog {
    int starts = 0;
    int startsToFail = 0;
    int documentsPerOffice = 1000;
    // Source file name -> process id of the office that was given it.
    std::map<QString, qint64> givenTo;
    std::set<qint64> running;
    qint64 nextProcessId = 1000;
};

const QByteArray kWord97Bytes = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// An office whose every step is news at once; what it does with a document is
// written in the source's name: "hangs" (ended past its time limit, leaving its
// lock and own temporary beside the target), "fails" (the office refuses it),
// anything else converts.
class ScriptedOffice final : public ConversionOffice {
public:
    explicit ScriptedOffice(OfficeLog& log) : log_(log) {}

    void start() override {
        ++log_.starts;
        documents_ = 0;
        if (log_.starts <= log_.startsToFail) {
            ++failedStarts_;
            state_ = State::kFailed;
            return;
        }
        processId_ = ++log_.nextProcessId;
        log_.running.insert(processId_);
        state_ = State::kStarting;
    }
    bool isIdle() const override { return state_ == State::kIdle; }
    bool isReady() const override { return state_ == State::kReady; }
    bool hasFailed() const override { return state_ == State::kFailed; }
    QString startFailure() const override { return QStringLiteral("The office would not start."); }
    int failedStarts() const override { return failedStarts_; }
    bool isWornOut() const override { return documents_ >= log_.documentsPerOffice; }

    void beginConversion(const QString& source, const QString& target, const QString&,
                         const QString& outputFilter) override {
        EXPECT_EQ(state_, State::kReady);
        EXPECT_EQ(outputFilter, "MS Word 97");
        log_.givenTo[QFileInfo(source).fileName()] = processId_;
        ++documents_;
        source_ = source;
        target_ = target;
        state_ = State::kBusy;
    }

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
            case State::kBusy:
                return convert();
            default:
                return std::nullopt;
        }
    }
    QDeadlineTimer deadline() const override { return QDeadlineTimer(QDeadlineTimer::Forever); }
    // The office ends at once; poll() notices.
    void beginEnd() override {
        state_ = State::kEnding;
        log_.running.erase(processId_);
    }
    void kill() override {
        if (state_ != State::kFailed) state_ = State::kIdle;
        log_.running.erase(processId_);
    }
    bool isOfficeRunning() const override { return log_.running.count(processId_) > 0; }
    qint64 officeProcessId() const override { return isOfficeRunning() ? processId_ : 0; }

private:
    enum class State { kIdle, kStarting, kReady, kBusy, kEnding, kFailed };

    OfficeOutcome convert() {
        const QString name = QFileInfo(source_).fileName();
        if (name.contains(QLatin1String("hangs"))) {
            const QFileInfo target(target_);
            writeFile(target.path() + QStringLiteral("/.~lock.") + target.fileName() + u'#', "l");
            writeFile(target.path() + QStringLiteral("/lu%1x.tmp").arg(processId_), "t");
            writeFile(target_, "half");
            kill();
            return {Failure(FailureNumber::kOfficeUnavailable,
                            QStringLiteral("The office did not answer within 1 seconds and was "
                                           "ended.")),
                    true, processId_};
        }
        state_ = State::kReady;
        if (name.contains(QLatin1String("fails")))
            return {Failure(FailureNumber::kAutomationError,
                            QStringLiteral("The office could not load %1.").arg(source_)),
                    false, processId_};
        writeFile(target_, kWord97Bytes);
        return {std::nullopt, false, processId_};
    }

    OfficeLog& log_;
    State state_ = State::kIdle;
    int documents_ = 0;
    int failedStarts_ = 0;
    qint64 processId_ = 0;
    QString source_;
    QString target_;
};

struct PoolCase {
    const char* name;
    std::vector<const char*> sources;
    int jobs = 1;
    int documentsPerOffice = 1000;
    int startsToFail = 0;
    // The pool is asked to stop once this many files have ended; 0 never.
    int stopAfter = 0;
    // Per source, in order: the status it must end with.
    std::vector<FileStatus> statuses;
    int starts = 1;
    // A text every failed or interrupted record's message holds.
    const char* error = "";
};

class OfficePoolTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(OfficePoolTest, SchedulesTheBatch) {
    ASSERT_TRUE(kCacheRedirected);
    const PoolCase& c = GetParam();
    QTemporaryDir folder;
    FileRecords records;
    for (const char* name : c.sources) {
        const QString source = folder.filePath(QString::fromUtf8(name) + ".odt");
        writeFile(source, "source");
        FileRecord record;
        record.source = source;
        record.output = folder.filePath(QString::fromUtf8(name) + ".doc");
        records.push_back(record);
    }
    OfficeLog log;
    log.startsToFail = c.startsToFail;
    log.documentsPerOffice = c.documentsPerOffice;
    OfficePool pool(c.jobs, std::chrono::seconds(1));
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });
    int ended = 0;
    OfficePool::Hooks hooks;
    hooks.fileEnded = [&](const FileRecord&) { ++ended; };
    hooks.stopRequested = [&] { return c.stopAfter > 0 && ended >= c.stopAfter; };

    pool.run(records, hooks);

    ASSERT_EQ(records.size(), c.statuses.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].source.toStdString());
        EXPECT_EQ(StatusName(records[i].status), StatusName(c.statuses[i]))
            << records[i].error.toStdString();
        if (records[i].status == FileStatus::kConverted)
            EXPECT_TRUE(QFileInfo(records[i].output).isFile());
        else
            EXPECT_TRUE(records[i].error.contains(QString::fromUtf8(c.error)))
                << records[i].error.toStdString();
    }
    EXPECT_EQ(log.starts, c.starts);
    // No office is given more than its share.
    std::map<qint64, int> documentsPerProcess;
    for (const auto& [source, processId] : log.givenTo) ++documentsPerProcess[processId];
    for (const auto& [processId, count] : documentsPerProcess)
        EXPECT_LE(count, c.documentsPerOffice);
    if (c.jobs > 1 && c.stopAfter == 0) {
        EXPECT_EQ(documentsPerProcess.size(), std::size_t(c.jobs)) << "an office stayed unused";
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

using S = FileStatus;
INSTANTIATE_TEST_SUITE_P(
    Scripts, OfficePoolTest,
    ::testing::Values(
        PoolCase{"two_offices_share_the_batch",
                 {"a", "b", "c", "d", "e", "f"},
                 2,
                 1000,
                 0,
                 0,
                 {S::kConverted, S::kConverted, S::kConverted, S::kConverted, S::kConverted,
                  S::kConverted},
                 2},
        PoolCase{"a_hung_office_costs_its_file_and_a_fresh_one_takes_the_next",
                 {"a", "b hangs", "c"},
                 1,
                 1000,
                 0,
                 0,
                 {S::kConverted, S::kFailed, S::kConverted},
                 2,
                 "did not answer within 1 seconds"},
        PoolCase{"a_refused_document_fails_alone_on_the_same_office",
                 {"a fails", "b"},
                 1,
                 1000,
                 0,
                 0,
                 {S::kFailed, S::kConverted},
                 1,
                 "The office could not load"},
        PoolCase{"a_worn_out_office_is_replaced_between_documents",
                 {"a", "b", "c", "d", "e"},
                 1,
                 2,
                 0,
                 0,
                 {S::kConverted, S::kConverted, S::kConverted, S::kConverted, S::kConverted},
                 3},
        PoolCase{"a_start_that_fails_once_is_tried_again",
                 {"a", "b"},
                 1,
                 1000,
                 1,
                 0,
                 {S::kConverted, S::kConverted},
                 2},
        PoolCase{"offices_that_never_start_fail_every_file",
                 {"a", "b", "c"},
                 1,
                 1000,
                 99,
                 0,
                 {S::kFailed, S::kFailed, S::kFailed},
                 OfficePool::kStartAttempts,
                 "No office could be started: The office would not start."},
        PoolCase{"a_stop_interrupts_the_rest_and_ends_the_offices",
                 {"a", "b", "c", "d", "e"},
                 1,
                 1000,
                 0,
                 2,
                 {S::kConverted, S::kConverted, S::kInterrupted, S::kInterrupted, S::kInterrupted},
                 1,
                 "The batch was stopped"}),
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

void PrintTo(const CheckedSource& c, std::ostream* os) {
    *os << c.name;
}

class OfficePoolCheckTest : public ::testing::TestWithParam<CheckedSource> {};

TEST_P(OfficePoolCheckTest, FailsTheFileBeforeAnyOfficeStarts) {
    const CheckedSource c = GetParam();
    QTemporaryDir folder;
    const QString source = folder.filePath(c.fileName);
    writeFile(source, c.bytes);
    FileRecords records(1);
    records[0].source = source;
    records[0].output = folder.filePath(*c.outputName ? c.outputName : "out.doc");
    OfficeLog log;
    OfficePool pool(1, std::chrono::seconds(1));
    pool.setOfficeFactory([&] { return std::make_unique<ScriptedOffice>(log); });
    std::vector<QString> ended;

    pool.run(records, {[&](const FileRecord& record) { ended.push_back(record.source); }});

    EXPECT_EQ(records[0].status, FileStatus::kFailed);
    EXPECT_EQ(records[0].error, QString::fromUtf8(c.message)
                                    .replace("SOURCE", source)
                                    .replace("OUTPUT", records[0].output));
    EXPECT_EQ(ended, std::vector<QString>{source});
    EXPECT_EQ(log.starts, 0);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.bytes);
}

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

}  // namespace
}  // namespace larkspan::cli
