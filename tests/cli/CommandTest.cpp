// The larkspan-convert program run as a user runs it, for what needs no office:
// usage errors, help, and batches whose every file is settled before an office
// would start.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CliTestSupport.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* message;
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BadUsage, EndsWithStatusTwoAndSaysWhatWasWrong) {
    const UsageCase c = GetParam();
    Tree tree;
    QStringList arguments;
    for (QString argument : c.arguments) arguments << argument.replace("ROOT", tree.root());
    const CommandRun run = runConvert(arguments, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 2);
    const QString message = QString::fromUtf8(c.message).replace("ROOT", tree.root());
    EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Try 'larkspan-convert --help'"));
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"NothingToConvert", {}, "no file or folder to convert"},
        UsageCase{"UnknownOption", {"--fast", "ROOT"}, "Unknown option 'fast'"},
        UsageCase{"NoJobs", {"--jobs", "0", "ROOT"}, "--jobs: \"0\""},
        UsageCase{"NegativeTimeout", {"--timeout", "-5", "ROOT"}, "--timeout: \"-5\""},
        UsageCase{"MemoryLimitTooSmall",
                  {"--memory-limit", "10", "ROOT"},
                  "--memory-limit: \"10\" is no number of MiB from 256 up"},
        UsageCase{
            "UnknownExistingMode", {"--existing", "rename", "ROOT"}, "--existing: \"rename\""},
        UsageCase{"MissingOutputFolder",
                  {"--out", "ROOT/nowhere", "ROOT"},
                  "ROOT/nowhere does not exist"},
        UsageCase{"MissingPathList",
                  {"--files-from", "ROOT/list.txt"},
                  "--files-from: ROOT/list.txt cannot be read"},
        UsageCase{"ValueMissing", {"ROOT", "--report"}, "Missing value after '--report'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(Command, HelpAndVersionAnswerWithStatusZero) {
    Tree tree;
    const CommandRun help = runConvert({"--help"}, tree.path("cache"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: larkspan-convert [options] PATH...\n"));
    for (const char* option : {"--out DIR", "--ext LIST", "--files-from FILE", "--existing MODE",
                               "--jobs N", "--timeout SECONDS", "--memory-limit MIB", "--report FILE"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const CommandRun version = runConvert({"--version"}, tree.path("cache"));
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "larkspan-convert 1.0.0\n");
}

// Every output exists already or the source is missing: nothing is left for an
// office, so none is started, and the report holds a record per source.
TEST(Command, ReportsEverySourceOfABatchSettledBeforeAnyOffice) {
    Tree tree;
    const QString a = tree.write("in/a.odt");
    const QString b = tree.write("in/b.ott");
    tree.write("out/a.doc", "old a");
    tree.write("out/b.doc", "old b");
    const QString list = QStringLiteral("%1\r\n\n%2\n%3\n").arg(a, b, tree.path("in/gone.odt"));
    const CommandRun run = runConvert({"--out", tree.path("out"), "--existing", "skip", "--report",
                                       tree.path("report.json"), "--files-from", "-"},
                                      tree.path("cache"), list.toUtf8());

    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("[1/3] skipped %1: %2 exists\n"
                                      "[2/3] skipped %3: %4 exists\n"
                                      "[3/3] failed %5: No such file or folder.\n"
                                      "Converted 0 of 3 files in ")
                               .arg(a, tree.path("out/a.doc"), b, tree.path("out/b.doc"),
                                    tree.path("in/gone.odt")) +
                           run.out.section("files in ", 1));
    EXPECT_TRUE(run.out.endsWith("; 1 failed, 2 skipped.\n"));
    EXPECT_EQ(tree.read("out/a.doc"), "old a");
    EXPECT_FALSE(QDir(tree.path("cache/larkspan")).exists()) << "an office was started";

    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    EXPECT_EQ(report["total"].toInt(), 3);
    EXPECT_EQ(report["skipped"].toInt(), 2);
    EXPECT_EQ(report["failed"].toInt(), 1);
    EXPECT_FALSE(report["interrupted"].toBool());
    const QJsonArray files = report["files"].toArray();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[1].toObject(), (QJsonObject{{"source", b},
                                                {"output", tree.path("out/b.doc")},
                                                {"status", "skipped"},
                                                {"seconds", 0},
                                                {"error", QJsonValue::Null}}));
    EXPECT_EQ(files[2].toObject(), (QJsonObject{{"source", tree.path("in/gone.odt")},
                                                {"output", QJsonValue::Null},
                                                {"status", "failed"},
                                                {"seconds", 0},
                                                {"error", "No such file or folder."}}));
}

TEST(Command, ExistingFailFailsThoseFilesAndKeepsTheirOutputs) {
    Tree tree;
    const QString a = tree.write("in/a.odt");
    tree.write("in/a.doc", "old");
    const CommandRun run = runConvert({"--existing", "fail", a}, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.startsWith(
        QStringLiteral("[1/1] failed %1: The output %2 existed before the batch started.\n")
            .arg(a, tree.path("in/a.doc"))))
        << run.out.toStdString();
    EXPECT_EQ(tree.read("in/a.doc"), "old");
}

}  // namespace
}  // namespace larkspan
