// larkspan-convert - : one document from standard input, its output on
// standard output, through real offices.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "CliTestSupport.h"
#include "OfficeTestSupport.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

// The first four bytes a streamed output must begin with.
const QByteArray kWord97Signature("\xD0\xCF\x11\xE0", 4);

// What the command left in the cache: its private folders and office profiles.
QStringList cacheLeft(const Tree& tree) {
    // Only the folder names directly under cache/larkspan are listed. A test that expects an empty
    // list fails on any folder or profile a run left behind.
    return QDir(tree.path("cache/larkspan")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Expects report.json to list exactly one file. With none, it returns an empty object, so the
// checks after it fail on their values instead of reading past the array.
QJsonObject onlyRecord(const Tree& tree) {
    const QJsonArray files =
        QJsonDocument::fromJson(tree.read("report.json")).object()["files"].toArray();
    EXPECT_EQ(files.size(), 1);
    return files.isEmpty() ? QJsonObject() : files.first().toObject();
}

// Runs the same source twice: piped through "-", then named by its path. The path run writes
// in/a.doc, which the streamed bytes must equal.
TEST(Stream, APipedDocumentComesOutAsTheFileItsPathGives) {
    Tree tree;
    const QString source = tree.sample("in/a.odt");
    const CommandRun streamed =
        runConvert({"-", "--to", "doc", "--report", tree.path("report.json")}, tree.path("cache"),
                   tree.read("in/a.odt"));
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err.toStdString();
    EXPECT_TRUE(streamed.outBytes.startsWith(kWord97Signature));
    EXPECT_TRUE(streamed.err.contains("converted (standard input) -> (standard output)"))
        << streamed.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["source"], "(standard input)");
    EXPECT_EQ(record["output"], "(standard output)");
    EXPECT_EQ(record["status"], "converted");
    EXPECT_TRUE(cacheLeft(tree).isEmpty()) << cacheLeft(tree).join(' ').toStdString();

    // Nothing but the Word file on standard output: the same bytes as from the path.
    const CommandRun named = runConvert({source}, tree.path("cache"));
    ASSERT_EQ(named.exitCode, 0) << named.err.toStdString();
    EXPECT_EQ(streamed.outBytes, tree.read("in/a.doc"));
    // The streamed bytes are written to a file because catdocText takes a path.
    tree.write("streamed.doc", streamed.outBytes);
    EXPECT_TRUE(officetest::catdocText(tree.path("streamed.doc"))
                    .contains("Larkspan sample: headings and lists"));
}

// bytes is a function so that each input is built only when its test runs; the spreadsheet needs a
// Tree of its own. code is the report's code, and sentence is a part that standard error must
// contain.
struct RefusedInput {
    const char* name;
    QByteArray (*bytes)();
    const char* code;
    const char* sentence;
};

class StreamRefused : public ::testing::TestWithParam<RefusedInput> {};

// A refused input must still fail with exit code 1, write nothing on standard output, record a
// null output and leave no folder in the cache.
TEST_P(StreamRefused, FailsWithTheUsualSentenceAndAnEmptyOutput) {
    Tree tree;
    const CommandRun run = runConvert({"-", "--report", tree.path("report.json")},
                                      tree.path("cache"), GetParam().bytes());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.outBytes.isEmpty()) << run.outBytes.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().sentence)) << run.err.toStdString();
    const QJsonObject record = onlyRecord(tree);
    EXPECT_EQ(record["code"], GetParam().code);
    EXPECT_EQ(record["output"], QJsonValue::Null);
    EXPECT_TRUE(cacheLeft(tree).isEmpty()) << cacheLeft(tree).join(' ').toStdString();
}

// Builds a spreadsheet package in its own Tree and returns its bytes.
QByteArray spreadsheet() {
    Tree tree;
    officetest::writePackage(tree.path("s.ods"), "application/vnd.oasis.opendocument.spreadsheet",
                             officetest::spreadsheetBody("42"));
    return tree.read("s.ods");
}

// Each case's name becomes the test's name suffix. BrokenPackage checks only that the message
// names (standard input), not a fixed sentence.
INSTANTIATE_TEST_SUITE_P(
    Inputs, StreamRefused,
    ::testing::Values(
        RefusedInput{"Garbage", [] { return QByteArray("this is no zip package"); },
                     "not_opendocument", "(standard input) is no OpenDocument file."},
        RefusedInput{"Nothing", [] { return QByteArray(); }, "empty_source",
                     "The document (standard input) is empty."},
        RefusedInput{"Spreadsheet", spreadsheet, "not_writer",
                     "The document (standard input) is no Writer text document: it is a "
                     "spreadsheet"},
        RefusedInput{"BrokenPackage",
                     [] { return QByteArray("PK\x03\x04 and then nothing a package holds"); },
                     "load_failed", "(standard input)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that goes before the output came: the command says so and still
// takes its private folder with it, instead of dying of the broken pipe.
TEST(Stream, AReaderThatWentFailsTheFileAndLeavesNothing) {
    // The wrapper pipes the command into head -c 0, which reads nothing and exits, so the
    // command's writes hit a closed pipe. With pipefail the pipeline's status is the command's
    // own, and env resets SIGPIPE to its default for the command. The "bash" after the script
    // becomes $0, so the command's line comes in as "$@".
    Tree tree;
    tree.sample("in/a.odt");
    const CommandRun run = runConvert(
        {"-", "--report", tree.path("report.json")}, tree.path("cache"), tree.read("in/a.odt"),
        // SIGPIPE as a shell gives it, whatever this test program does with it.
        {"bash", "-c", "set -o pipefail; env --default-signal=PIPE \"$@\" | head -c 0", "bash"});
    // Exit code 1 shows that the command reported the failure instead of being ended by the
    // signal.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("could not be written to the standard output"))
        << run.err.toStdString();
    EXPECT_EQ(onlyRecord(tree)["code"], "output_stream");
    EXPECT_TRUE(cacheLeft(tree).isEmpty()) << cacheLeft(tree).join(' ').toStdString();
}

// `larkspan-convert -` on a long document, once its office is at work.
std::unique_ptr<QProcess> streamingAtWork(const Tree& tree) {
    // The 30000 paragraphs keep the conversion busy long enough for the tests to signal the
    // command while its office works.
    QByteArray body = "<office:text>";
    for (int i = 0; i < 30000; ++i) body += "<text:p>A paragraph of a long document.</text:p>";
    officetest::writePackage(tree.path("long.odt"), "application/vnd.oasis.opendocument.text",
                             body + "</office:text>");
    auto run = std::make_unique<QProcess>();
    run->setEnvironment(clitest::convertEnvironment(tree.path("cache")));
    run->start(QStringLiteral(LARKSPAN_CONVERT), {"-"});
    EXPECT_TRUE(run->waitForStarted());
    // The whole document is written, then the write channel is closed, so the command sees the end
    // of its standard input.
    run->write(tree.read("long.odt"));
    run->closeWriteChannel();
    const QDeadlineTimer deadline(120000);
    // Polls every 100 ms, for at most 120 s, until some process has an argument containing
    // "name=larkspan-<pid>-". That is taken as the sign that this command's office has started.
    while (
        officetest::processesWithArgument(QStringLiteral("name=larkspan-%1-").arg(run->processId()))
            .isEmpty() &&
        !deadline.hasExpired())
        run->waitForFinished(100);
    // By then the command's private "stream-" folder must exist in the cache, or the later checks
    // that it is gone would prove nothing.
    EXPECT_FALSE(cacheLeft(tree).filter(QRegularExpression("^stream-")).isEmpty());
    return run;
}

// Ctrl-C while the office works: the usual stop, and the private folder goes too.
TEST(Stream, AStopTakesThePrivateFolderWithIt) {
    Tree tree;
    const auto run = streamingAtWork(tree);
    ::kill(static_cast<pid_t>(run->processId()), SIGINT);
    ASSERT_TRUE(run->waitForFinished(120000));
    // The expected status is 128 plus the signal number, which gives 130 for SIGINT.
    EXPECT_EQ(run->exitCode(), 128 + SIGINT);
    EXPECT_TRUE(run->readAllStandardOutput().isEmpty());
    EXPECT_TRUE(cacheLeft(tree).isEmpty()) << cacheLeft(tree).join(' ').toStdString();
}

// A killed command cannot take its folder: the next one that streams does.
TEST(Stream, AKilledRunsPrivateFolderGoesAtTheNextStart) {
    Tree tree;
    {
        const auto run = streamingAtWork(tree);
        ::kill(static_cast<pid_t>(run->processId()), SIGKILL);
        run->waitForFinished(120000);
    }
    // Exactly one "stream-" folder is left from the killed run.
    ASSERT_EQ(cacheLeft(tree).filter(QRegularExpression("^stream-")).size(), 1);
    tree.sample("a.odt");
    // A successful later streaming run must have removed the stale folder along with its own.
    const CommandRun next = runConvert({"-"}, tree.path("cache"), tree.read("a.odt"));
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_TRUE(cacheLeft(tree).filter(QRegularExpression("^stream-")).isEmpty())
        << cacheLeft(tree).join(' ').toStdString();
}

}  // namespace
}  // namespace larkspan
