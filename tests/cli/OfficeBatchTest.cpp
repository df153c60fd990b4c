// larkspan-convert against real offices. Each run starts offices of its own, so
// the cases are few and each checks much.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>

#include "CliTestSupport.h"
#include "OfficeTestSupport.h"
#include "conversion/TemporaryJournal.h"
#include "conversion/office/engine/OfficeProfile.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::LiveRun;
using clitest::runConvert;
using clitest::Tree;
using officetest::catdocText;
using officetest::isWord97File;
using officetest::processesWithArgument;

const QString kSampleText = QStringLiteral("Larkspan sample: headings and lists");

QString officeMark(qint64 commandPid) {
    return QStringLiteral("name=larkspan-%1-").arg(commandPid);
}

// Profiles left in the cache folder by the command's offices.
QStringList profilesLeft(const Tree& tree) {
    return QDir(tree.path("cache/larkspan")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The socket files by which the offices of the profiles in the cache now would
// be found by a second start; each is checked to be there while they run.
QStringList officeSockets(const Tree& tree) {
    QStringList sockets;
    for (const QString& profile : profilesLeft(tree).filter(QRegularExpression("^office-"))) {
        const QString socket = SingleInstancePipePath(tree.path("cache/larkspan/" + profile));
        EXPECT_TRUE(QFileInfo(socket).exists()) << socket.toStdString();
        sockets << socket;
    }
    return sockets;
}

std::map<QString, QJsonObject> recordsBySource(const QJsonObject& report) {
    std::map<QString, QJsonObject> records;
    for (const QJsonValue& value : report["files"].toArray())
        records[value.toObject()["source"].toString()] = value.toObject();
    return records;
}

TEST(OfficeBatch, ConvertsAMixedFolderReportsBadFilesAndLeavesNothingBehind) {
    Tree tree;
    const QString spaced = tree.sample("in/a b#1 %.odt");
    const QString a = tree.sample("in/a.odt");
    const QString aTemplate = tree.sample("in/a.ott", Tree::kTemplateSample);
    const QString corrupt = tree.write("in/corrupt.odt", "this is no zip package");
    const QString empty = tree.write("in/empty.odt", "");
    const QString kept = tree.sample("in/übersicht.odt");
    const QString nested = tree.sample("in/sub/report.final.odt");
    tree.sample("in/~lock.odt");
    tree.write("in/notes.txt", "not a Writer file");
    tree.write("out/übersicht.doc", "precious");

    const CommandRun run =
        runConvert({"--jobs", "2", "--out", tree.path("out"), "--existing", "skip", "--report",
                    tree.path("report.json"), tree.path("in")},
                   tree.path("cache"));

    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    // The summary of a batch with failures is a diagnostic.
    EXPECT_TRUE(run.err.endsWith("Converted 4 of 7 files in " + run.err.section(" files in ", -1)));
    EXPECT_TRUE(run.err.endsWith("; 2 failed, 1 skipped.\n")) << run.err.toStdString();

    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    EXPECT_EQ(report["converted"].toInt(), 4);
    EXPECT_EQ(report["failed"].toInt(), 2);
    const auto records = recordsBySource(report);
    const std::map<QString, std::pair<QString, QString>> expected{
        {spaced, {"converted", "out/a b#1 %.doc"}},     {a, {"converted", "out/a.doc"}},
        {aTemplate, {"converted", "out/a (2).doc"}},    {corrupt, {"failed", "out/corrupt.doc"}},
        {empty, {"failed", "out/empty.doc"}},           {kept, {"skipped", "out/übersicht.doc"}},
        {nested, {"converted", "out/report.final.doc"}}};
    ASSERT_EQ(records.size(), expected.size());
    for (const auto& [source, outcome] : expected) {
        const QJsonObject record = records.at(source);
        EXPECT_EQ(record["status"].toString(), outcome.first) << source.toStdString();
        // A failed file has no output.
        EXPECT_EQ(record["output"].toString(),
                  outcome.first == "failed" ? QString() : tree.path(outcome.second));
        if (outcome.first == "converted") {
            EXPECT_TRUE(record["error"].isNull());
            EXPECT_GT(record["seconds"].toDouble(), 0);
            EXPECT_TRUE(isWord97File(record["output"].toString()));
            EXPECT_TRUE(catdocText(record["output"].toString())
                            .contains(outcome.second == "out/a (2).doc" ? QStringLiteral("Larkspan")
                                                                        : kSampleText));
        }
    }
    // The office's own message, not a made-up one.
    EXPECT_TRUE(records.at(corrupt)["error"].toString() == corrupt + " is no OpenDocument file.")
        << records.at(corrupt)["error"].toString().toStdString();
    EXPECT_EQ(records.at(empty)["error"].toString(), "The document " + empty + " is empty.");
    // The line names the file once.
    EXPECT_TRUE(run.out.contains("] failed " + corrupt + " is no OpenDocument file.\n"))
        << run.out.toStdString();

    EXPECT_EQ(tree.read("out/übersicht.doc"), "precious");
    // Only finished outputs: no temporary, lock or office file is left.
    EXPECT_EQ(tree.names("out"), (QStringList{"a (2).doc", "a b#1 %.doc", "a.doc",
                                              "report.final.doc", "übersicht.doc"}));
    EXPECT_EQ(tree.names("in").size(), 8);  // the sources are untouched, no lock files beside them
    EXPECT_TRUE(profilesLeft(tree).isEmpty()) << profilesLeft(tree).join(' ').toStdString();
}

// Kills the office after the first file: at most the file it had cost, and a
// fresh office converts the rest.
TEST(OfficeBatch, AnOfficeKilledMidBatchIsReplaced) {
    Tree tree;
    constexpr int kFiles = 16;
    for (int i = 1; i <= kFiles; ++i)
        tree.sample(QStringLiteral("in/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
    tree.write("in/doc 16.doc", "old output");

    LiveRun run({"--jobs", "1", "--report", tree.path("report.json"), tree.path("in")},
                tree.path("cache"));
    ASSERT_TRUE(run.waitForConverted(1)) << run.out().toStdString();
    const QList<qint64> offices = processesWithArgument(officeMark(run.pid()));
    ASSERT_EQ(offices.size(), 1);
    const QStringList sockets = officeSockets(tree);
    ::kill(static_cast<pid_t>(offices.first()), SIGKILL);
    const int exitCode = run.finish();

    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    const int failed = report["failed"].toInt();
    EXPECT_LE(failed, 1);
    EXPECT_EQ(report["converted"].toInt(), kFiles - failed);
    EXPECT_EQ(exitCode, failed == 0 ? 0 : 1);
    for (const QJsonValue& value : report["files"].toArray()) {
        const QJsonObject record = value.toObject();
        if (record["status"] == "failed") {
            EXPECT_TRUE(record["error"].toString().startsWith("The office ended unexpectedly"))
                << record["error"].toString().toStdString();
            EXPECT_EQ(record["code"], "office_ended");
        } else
            EXPECT_TRUE(isWord97File(record["output"].toString()));
    }
    // The default for an existing output is to replace it.
    EXPECT_TRUE(isWord97File(tree.path("in/doc 16.doc")));
    EXPECT_EQ(tree.names("in").filter(".doc").size(), kFiles - failed);
    EXPECT_TRUE(processesWithArgument(officeMark(run.pid())).isEmpty());
    EXPECT_TRUE(profilesLeft(tree).isEmpty());
    // The killed office's socket went with its profile.
    for (const QString& socket : sockets) EXPECT_FALSE(QFileInfo(socket).exists());
}

struct StopCase {
    const char* name;
    int signal;
};

class StoppedBatch : public ::testing::TestWithParam<StopCase> {};

// Ctrl-C at a terminal, SIGTERM from a scheduler at its time limit or on eviction.
TEST_P(StoppedBatch, StopsCleanlyReportsWhatWasDoneAndNamesWhatWasLeft) {
    const int stopSignal = GetParam().signal;
    Tree tree;
    constexpr int kFiles = 60;
    for (int i = 1; i <= kFiles; ++i)
        tree.sample(QStringLiteral("in/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
    QDir().mkpath(tree.path("out"));

    LiveRun run({"--jobs", "2", "--out", tree.path("out"), "--report", tree.path("report.json"),
                 "--journal", tree.path("journal.jsonl"), tree.path("in")},
                tree.path("cache"));
    ASSERT_TRUE(run.waitForConverted(3)) << run.out().toStdString();
    ASSERT_FALSE(processesWithArgument(officeMark(run.pid())).isEmpty());
    const QStringList sockets = officeSockets(tree);
    ASSERT_EQ(sockets.size(), 2);
    ::kill(static_cast<pid_t>(run.pid()), stopSignal);
    EXPECT_EQ(run.finish(), 128 + stopSignal);

    EXPECT_TRUE(processesWithArgument(officeMark(run.pid())).isEmpty());
    EXPECT_TRUE(profilesLeft(tree).isEmpty());
    for (const QString& socket : sockets)
        EXPECT_FALSE(QFileInfo(socket).exists()) << "a killed office's socket was left";
    EXPECT_TRUE(run.err().section('\n', -2).startsWith("Stopped: converted "))
        << run.err().toStdString();

    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    EXPECT_TRUE(report["interrupted"].toBool());
    const int converted = report["converted"].toInt();
    EXPECT_GE(converted, 3);
    EXPECT_EQ(report["not_converted"].toInt(), kFiles - converted);
    EXPECT_EQ(report["failed"].toInt(), 0);
    QStringList outputs;
    QStringList left;
    for (const QJsonValue& value : report["files"].toArray()) {
        const QJsonObject record = value.toObject();
        if (record["status"] == "converted") {
            EXPECT_TRUE(isWord97File(record["output"].toString()));
            outputs << QFileInfo(record["output"].toString()).fileName();
        } else {
            EXPECT_EQ(record["status"], "not_converted");
            EXPECT_EQ(record["code"], "stopped");
            left << record["source"].toString();
        }
    }
    // What was not finished left nothing: no partial output, temporary or lock file.
    outputs.sort();
    EXPECT_EQ(tree.names("out"), outputs);

    // The journal alone tells the batch unfinished and names every source it left.
    QProcess summary;
    summary.start("python3",
                  {QStringLiteral(LARKSPAN_SOURCE_DIR "/docs/cluster/journal-summary.py"),
                   tree.path("journal.jsonl")});
    ASSERT_TRUE(summary.waitForFinished());
    EXPECT_EQ(summary.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(summary.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(
        lines.first(),
        QStringLiteral("converted=%1 not_converted=%2").arg(converted).arg(kFiles - converted));
    QStringList named;
    for (const QString& line : lines)
        if (line.startsWith("not converted: ")) named << line.mid(15);
    named.sort();
    left.sort();
    EXPECT_EQ(named, left);
    EXPECT_TRUE(lines.contains("unfinished: " + tree.path("journal.jsonl")));
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedBatch,
                         ::testing::Values(StopCase{"CtrlC", SIGINT},
                                           StopCase{"SchedulerTerm", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whoever hashes or syncs outputs sees a file change only when its source did:
// a template (stamped when loaded) and a document give the same bytes each run.
TEST(OfficeBatch, TheSameSourceGivesTheSameBytesEveryRun) {
    Tree tree;
    tree.sample("in/letter.ott", Tree::kTemplateSample);
    tree.sample("in/headings.odt");
    for (const char* out : {"first", "second"}) {
        QDir().mkpath(tree.path(out));
        const CommandRun run =
            runConvert({"--out", tree.path(out), tree.path("in")}, tree.path("cache"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    for (const char* name : {"letter.doc", "headings.doc"}) {
        const QByteArray first = tree.read(QStringLiteral("first/") + name);
        ASSERT_TRUE(isWord97File(tree.path(QStringLiteral("first/") + name)));
        EXPECT_TRUE(first == tree.read(QStringLiteral("second/") + name)) << name;
    }
}

// A source that is its own output, and a spreadsheet dressed as a Writer file,
// fail before an office is asked; the user's file keeps its content.
TEST(OfficeBatch, NeverOverwritesASourceAndRefusesAForeignPackage) {
    Tree tree;
    const QByteArray letterText = "{\\rtf1\\ansi The user's own letter.}";
    const QString letter = tree.write("in/letter.doc", letterText);
    const QString figures = tree.path("in/figures.odt");
    officetest::writePackage(figures, "application/vnd.oasis.opendocument.spreadsheet",
                             officetest::spreadsheetBody("42"));
    const QString a = tree.sample("in/a.odt");

    const CommandRun run = runConvert(
        {"--ext", "*", "--report", tree.path("report.json"), tree.path("in")}, tree.path("cache"));

    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    const auto records =
        recordsBySource(QJsonDocument::fromJson(tree.read("report.json")).object());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.at(letter)["status"].toString(), "failed");
    EXPECT_EQ(records.at(letter)["error"].toString(),
              "The output " + letter + " is the source itself: the source is left as it is.");
    EXPECT_EQ(tree.read("in/letter.doc"), letterText);
    EXPECT_EQ(records.at(figures)["status"].toString(), "failed");
    EXPECT_EQ(records.at(figures)["error"].toString(),
              "The document " + figures +
                  " is no Writer text document: it is a spreadsheet "
                  "(application/vnd.oasis.opendocument.spreadsheet).");
    EXPECT_EQ(records.at(a)["status"].toString(), "converted");
    EXPECT_EQ(tree.names("in"), (QStringList{"a.doc", "a.odt", "figures.odt", "letter.doc"}));
}

// An office past its memory limit is ended like a hung one: its file fails
// saying so, and the next file is converted by a fresh office.
TEST(OfficeBatch, AZipBombFailsAtTheMemoryLimitAndTheNextFileConverts) {
    Tree tree;
    const QString next = tree.sample("in/2 next.odt");
    const QString bomb = tree.path("in/1 bomb.odt");
    officetest::writePackage(bomb, "application/vnd.oasis.opendocument.text",
                             officetest::textBody("bomb"), qint64(1) << 30);

    const CommandRun run = runConvert({"--jobs", "1", "--memory-limit", "512", "--report",
                                       tree.path("report.json"), tree.path("in")},
                                      tree.path("cache"));

    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();
    const auto records =
        recordsBySource(QJsonDocument::fromJson(tree.read("report.json")).object());
    EXPECT_EQ(records.at(bomb)["status"].toString(), "failed");
    EXPECT_EQ(records.at(bomb)["error"].toString(),
              "The office used more than 512 MiB of memory and was ended.");
    EXPECT_EQ(records.at(next)["status"].toString(), "converted");
    EXPECT_TRUE(isWord97File(tree.path("in/2 next.doc")));
    EXPECT_EQ(tree.names("in"), (QStringList{"1 bomb.odt", "2 next.doc", "2 next.odt"}));
}

class TwoRunsIntoOneFolder : public ::testing::TestWithParam<const char*> {};

// Two runs at once into one folder, with the same names: whatever each reports
// as its output holds its own source, whether the other run wrote first or not.
TEST_P(TwoRunsIntoOneFolder, LeaveEveryReportedOutputHoldingItsOwnSource) {
    Tree tree;
    constexpr int kFiles = 12;
    for (const char* run : {"a", "b"}) {
        QDir().mkpath(tree.path(run));
        for (int i = 1; i <= kFiles; ++i)
            officetest::writePackage(
                tree.path(QStringLiteral("%1/doc %2.odt").arg(run).arg(i)),
                "application/vnd.oasis.opendocument.text",
                officetest::textBody(
                    QStringLiteral("Run %1 document %2").arg(run).arg(i).toUtf8()));
    }
    QDir().mkpath(tree.path("out"));
    std::vector<std::unique_ptr<LiveRun>> runs;
    for (const char* run : {"a", "b"})
        runs.push_back(std::make_unique<LiveRun>(
            QStringList{"--jobs", "1", "--existing", GetParam(), "--out", tree.path("out"),
                        "--report", tree.path(QStringLiteral("%1.json").arg(run)), tree.path(run)},
            tree.path(QStringLiteral("cache-%1").arg(run))));
    for (auto& run : runs) EXPECT_EQ(run->finish(), 0) << run->err().toStdString();

    QStringList reported;
    for (const char* run : {"a", "b"}) {
        const QJsonObject report =
            QJsonDocument::fromJson(tree.read(QStringLiteral("%1.json").arg(run))).object();
        for (const QJsonValue& value : report["files"].toArray()) {
            const QJsonObject record = value.toObject();
            if (record["status"] != "converted") {
                EXPECT_EQ(record["status"], "skipped");
                continue;
            }
            const QString output = record["output"].toString();
            const QString source = QFileInfo(record["source"].toString()).completeBaseName();
            EXPECT_TRUE(catdocText(output).contains(
                QStringLiteral("Run %1 document %2").arg(run).arg(source.mid(4))))
                << output.toStdString() << " of " << record["source"].toString().toStdString();
            reported << output;
        }
    }
    // No output was reported twice: with skip each name was converted once, by
    // one run or the other; otherwise every source has an output of its own.
    EXPECT_EQ(QSet<QString>(reported.begin(), reported.end()).size(), reported.size());
    EXPECT_EQ(reported.size(), QString(GetParam()) == "skip" ? kFiles : 2 * kFiles);
    for (const QString& name : tree.names("out"))
        EXPECT_TRUE(name.endsWith(".doc") && !name.startsWith('.')) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoRunsIntoOneFolder, ::testing::Values("skip", "overwrite"),
                         [](const auto& info) { return std::string(info.param); });

// A user's files named like the office's store files stay, fresh or old, beside
// the outputs and among the sources: only the run's own offices' store files
// may go, and nothing in a folder of sources is swept.
TEST(OfficeBatch, AUsersFilesNamedLikeTheOfficesStayBesideOutputsAndSources) {
    Tree tree;
    for (int i = 1; i <= 3; ++i) tree.sample(QStringLiteral("in/doc %1.odt").arg(i));
    const QStringList users{"lu2023report.tmp", "lu77draft.tmp"};
    const QStringList folders{"in", "out"};
    for (const QString& folder : folders) {
        for (const QString& name : users) {
            const QString path = tree.write(folder + u'/' + name, "a user's own notes");
            // The fresh one is older than twice the run's time limit, the other looks long gone.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(
                QDateTime::currentDateTime().addSecs(name == users[0] ? -600 : -86400 * 365),
                QFileDevice::FileModificationTime));
        }
    }

    const CommandRun intoOut = runConvert(
        {"--timeout", "60", "--out", tree.path("out"), tree.path("in")}, tree.path("cache"));
    const CommandRun beside = runConvert({"--timeout", "60", tree.path("in")}, tree.path("cache"));

    EXPECT_EQ(intoOut.exitCode, 0) << intoOut.err.toStdString();
    EXPECT_EQ(beside.exitCode, 0) << beside.err.toStdString();
    for (const QString& folder : folders) {
        for (const QString& name : users)
            EXPECT_EQ(tree.read(folder + u'/' + name), "a user's own notes")
                << (folder + u'/' + name).toStdString();
        EXPECT_EQ(tree.names(folder).filter(".doc").size(), 3)
            << tree.names(folder).join(' ').toStdString();
    }
}

// An output folder that goes while the run converts into it is not made again
// by the office: every file that ends after that fails, saying so, and every
// file reported converted was put in place before (it went with the folder).
TEST(OfficeBatch, AnOutputFolderRemovedMidRunFailsTheFilesAfterIt) {
    Tree tree;
    constexpr int kFiles = 16;
    for (int i = 1; i <= kFiles; ++i)
        tree.sample(QStringLiteral("in/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
    QDir().mkpath(tree.path("out"));
    LiveRun run({"--jobs", "1", "--out", tree.path("out"), "--report", tree.path("report.json"),
                 tree.path("in")},
                tree.path("cache"));
    ASSERT_TRUE(run.waitForConverted(2)) << run.out().toStdString();
    // Moved away rather than deleted: what was put in place before is still seen.
    ASSERT_TRUE(QDir().rename(tree.path("out"), tree.path("gone")));

    EXPECT_EQ(run.finish(), 1) << run.err().toStdString();

    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    int failed = 0;
    for (const auto& [source, record] : recordsBySource(report)) {
        const QString name = QFileInfo(source).completeBaseName() + ".doc";
        if (record["status"] == "converted") {
            EXPECT_TRUE(isWord97File(tree.path("gone/" + name))) << name.toStdString();
            continue;
        }
        ++failed;
        EXPECT_EQ(record["status"], "failed") << name.toStdString();
        const QString error = record["error"].toString();
        EXPECT_TRUE(error.contains("cannot write into " + tree.path("out")) &&
                    (error.endsWith("no such folder") || error.endsWith("removed during the run")))
            << error.toStdString();
        EXPECT_EQ(record["code"].toString(), "output_folder");
    }
    EXPECT_GT(failed, 0);
    EXPECT_EQ(report["converted"].toInt() + failed, kFiles);
    // A folder the office made again for a store under way holds no output.
    EXPECT_TRUE(tree.names("out").filter(".doc").isEmpty())
        << tree.names("out").join(' ').toStdString();
}

// An office ended at the time limit, the last of its run, leaves no socket in
// the system's temporary folder.
TEST(OfficeBatch, AnOfficeEndedAtTheTimeLimitLeavesNoSocket) {
    Tree tree;
    QDir().mkpath(tree.path("in"));
    const QString bomb = tree.path("in/bomb.odt");
    officetest::writePackage(bomb, "application/vnd.oasis.opendocument.text",
                             officetest::textBody("bomb"), qint64(1) << 30);

    LiveRun run({"--jobs", "1", "--timeout", "1", bomb}, tree.path("cache"));
    QStringList sockets;
    for (const QDeadlineTimer deadline(60000); sockets.isEmpty() && !deadline.hasExpired();) {
        for (const QString& profile : profilesLeft(tree).filter(QRegularExpression("^office-"))) {
            const QString socket = SingleInstancePipePath(tree.path("cache/larkspan/" + profile));
            if (QFileInfo::exists(socket)) sockets << socket;
        }
        QThread::msleep(10);
    }
    ASSERT_FALSE(sockets.isEmpty()) << "the office never opened its pipe";

    EXPECT_EQ(run.finish(), 1);
    EXPECT_TRUE(run.out().contains("The office did not answer within 1 seconds and was ended."))
        << run.out().toStdString();
    for (const QString& socket : sockets)
        EXPECT_FALSE(QFileInfo::exists(socket)) << "the ended office's socket was left";
}

// Waits for any process to end, ours or not.
bool endsWithin(qint64 pid, int milliseconds) {
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (descriptor < 0) return true;  // already gone
    pollfd waiting{descriptor, POLLIN, 0};
    const bool ended = ::poll(&waiting, 1, milliseconds) == 1;
    ::close(descriptor);
    return ended;
}

QStringList journalsIn(const Tree& tree) {
    return QDir(tree.path("cache/larkspan")).entryList({"temporaries-*.list"}, QDir::Files);
}

// A store file of one of these offices: "lu", its number, its own letters. A
// killed run's are left (only the run that started an office can tell them
// from a user's file).
bool isStoreFileOf(const QList<qint64>& offices, const QString& name) {
    return std::any_of(offices.begin(), offices.end(), [&](qint64 pid) {
        return QRegularExpression(QStringLiteral("^lu%1[0-9a-z]*\\.tmp$").arg(pid))
            .match(name)
            .hasMatch();
    });
}

// A killed command's offices die with it; what they were writing is removed by
// the next command's start, but for their store files.
TEST(OfficeBatch, AKilledCommandLeavesNothingAfterTheNextStart) {
    Tree tree;
    for (int i = 1; i <= 40; ++i)
        tree.sample(QStringLiteral("in/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
    QDir().mkpath(tree.path("out"));
    QList<qint64> offices;
    {
        LiveRun run({"--jobs", "2", "--out", tree.path("out"), tree.path("in")},
                    tree.path("cache"));
        ASSERT_TRUE(run.waitForConverted(2)) << run.out().toStdString();
        offices = processesWithArgument(officeMark(run.pid()));
        ::kill(static_cast<pid_t>(run.pid()), SIGKILL);
        run.finish();
        for (const qint64 office : offices) EXPECT_TRUE(endsWithin(office, 30000));
    }
    ASSERT_EQ(journalsIn(tree).size(), 1) << "the killed command listed no temporary";

    tree.sample("next/one.odt");
    const CommandRun next = runConvert({tree.path("next")}, tree.path("cache"));
    EXPECT_EQ(next.exitCode, 0) << next.out.toStdString();

    EXPECT_TRUE(QDir(tree.path("cache/larkspan")).entryList({"temporaries-*"}).isEmpty());
    EXPECT_TRUE(profilesLeft(tree).isEmpty()) << profilesLeft(tree).join(' ').toStdString();
    for (const QString& name : tree.names("out")) {
        if (isStoreFileOf(offices, name)) continue;
        EXPECT_TRUE(name.endsWith(".doc") && !name.startsWith('.')) << name.toStdString();
        EXPECT_TRUE(isWord97File(tree.path("out/" + name))) << name.toStdString();
    }
}

// A requeued task on another node, or a pod with a fresh emptyDir, reruns with
// another cache: the killed run's journal is not there, its temporaries are.
TEST(OfficeBatch, AKilledRunsTemporariesGoWithARerunThatHasAnotherCache) {
    Tree tree;
    for (int i = 1; i <= 20; ++i)
        tree.sample(QStringLiteral("in/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
    QDir().mkpath(tree.path("out"));
    qint64 killed = 0;
    QList<qint64> offices;
    {
        LiveRun run({"--jobs", "2", "--out", tree.path("out"), tree.path("in")},
                    tree.path("cache-killed"));
        ASSERT_TRUE(run.waitForConverted(2)) << run.out().toStdString();
        killed = run.pid();
        offices = processesWithArgument(officeMark(killed));
        ::kill(static_cast<pid_t>(killed), SIGKILL);
        run.finish();
        for (const qint64 office : offices) EXPECT_TRUE(endsWithin(office, 30000));
    }
    // What a store under way at the kill leaves, whether or not one was, named
    // as this machine's temporaries are.
    const QString killedPrefix =
        TemporaryNamePrefix().section(u'-', 0, 1) + QStringLiteral("-%1-").arg(killed);
    tree.write("out/" + killedPrefix + "0badf00d.doc", "partial");
    // The rerun comes later than the time limit.
    for (const QString& name : tree.names("out")) {
        QFile file(tree.path("out/" + name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    }

    const CommandRun rerun = runConvert(
        {"--timeout", "60", "--existing", "skip", "--out", tree.path("out"), tree.path("in")},
        tree.path("cache-rerun"));

    EXPECT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    // A killed office's own store files cannot be told from a user's without
    // its run: they stay, and nothing else does.
    QStringList outputs;
    for (const QString& name : tree.names("out")) {
        if (isStoreFileOf(offices, name)) continue;
        outputs << name;
        EXPECT_TRUE(name.endsWith(".doc") && !name.startsWith('.')) << name.toStdString();
        EXPECT_TRUE(isWord97File(tree.path("out/" + name))) << name.toStdString();
    }
    EXPECT_EQ(outputs.size(), 20);
}

// Two commands sharing one cache folder while their processes cannot see each
// other (as on two machines sharing a home folder): the second, in a process
// namespace of its own, does not take the first's live office profile for a
// leftover.
TEST(OfficeBatch, TwoCommandsSharingACacheAcrossProcessNamespacesBothFinish) {
    if (::geteuid() != 0) GTEST_SKIP() << "a process namespace needs root";
    Tree tree;
    constexpr int kFiles = 30;
    for (int i = 1; i <= kFiles; ++i) {
        tree.sample(QStringLiteral("first/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
        tree.sample(QStringLiteral("second/doc %1.odt").arg(i, 2, 10, QChar(u'0')));
    }
    LiveRun first({"--jobs", "2", "--report", tree.path("first.json"), tree.path("first")},
                  tree.path("cache"));
    ASSERT_TRUE(first.waitForConverted(1)) << first.out().toStdString();

    QProcess second;
    second.setEnvironment(clitest::convertEnvironment(tree.path("cache")));
    second.start("unshare", {"--pid", "--fork", "--mount-proc", LARKSPAN_CONVERT, "--jobs", "2",
                             "--report", tree.path("second.json"), tree.path("second")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(second.waitForFinished(180000));
    const int firstExit = first.finish();

    EXPECT_EQ(firstExit, 0) << first.out().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    for (const char* report : {"first.json", "second.json"})
        EXPECT_EQ(QJsonDocument::fromJson(tree.read(report)).object()["converted"].toInt(), kFiles)
            << report;
    EXPECT_TRUE(profilesLeft(tree).isEmpty()) << profilesLeft(tree).join(' ').toStdString();
}

}  // namespace
}  // namespace larkspan
