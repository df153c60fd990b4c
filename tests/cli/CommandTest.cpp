// The larkspan-convert program run as a user runs it, for what needs no office:
// usage errors, help, and batches whose every file is settled before an office
// would start.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <functional>

#include "CliTestSupport.h"
#include "cli/ErrorCodes.h"
#include "cli/Options.h"
#include "conversion/office/OfficeLimits.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

// One bad command line. ROOT in the arguments and in message stands for the tree's root folder;
// message is a substring that standard error must contain.
struct UsageCase {
    const char* name;
    QStringList arguments;
    const char* message;
};

// Prints the case name, so gtest failure messages name the case instead of dumping the struct's
// bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class BadUsage : public ::testing::TestWithParam<UsageCase> {};

// Each case fails in parsing or in a check of paths, so the program must end with status 2 and
// nothing on standard output; the reason and the --help hint both go to standard error.
TEST_P(BadUsage, EndsWithStatusTwoAndSaysWhatWasWrong) {
    const UsageCase c = GetParam();
    Tree tree;
    QStringList arguments;
    // argument is a copy, so replace() leaves the shared parameter untouched: {"--out",
    // "ROOT/nowhere", "ROOT"} becomes the root plus /nowhere, then the root itself.
    for (QString argument : c.arguments) arguments << argument.replace("ROOT", tree.root());
    const CommandRun run = runConvert(arguments, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 2);
    const QString message = QString::fromUtf8(c.message).replace("ROOT", tree.root());
    EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Try 'larkspan-convert --help'"));
    EXPECT_EQ(run.out, "");
}

// The last lambda turns each case name into the test name. Apart from the root itself, every path
// the cases name (list.txt, nowhere, no/such) is absent from the fresh tree.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"NothingToConvert", {}, "no file or folder to convert"},
        UsageCase{"UnknownOption", {"--fast", "ROOT"}, "unrecognized option '--fast'"},
        UsageCase{"UnknownOptionWithValue",
                  {"--bogus=3", "ROOT"},
                  "larkspan-convert: unrecognized option '--bogus'\n"},
        UsageCase{"UnknownShortOption", {"-x", "ROOT"}, "unrecognized option '-x'"},
        UsageCase{"NoJobs", {"--jobs", "0", "ROOT"}, "--jobs: \"0\""},
        UsageCase{"NegativeTimeout", {"--timeout", "-5", "ROOT"}, "--timeout: \"-5\""},
        UsageCase{"QuietLimitNotANumber",
                  {"--quiet-limit", "soon", "ROOT"},
                  "--quiet-limit: \"soon\" is no number of seconds above 0"},
        UsageCase{"MemoryLimitTooSmall",
                  {"--memory-limit", "10", "ROOT"},
                  "--memory-limit: \"10\" is no number of MiB from 256 to 1073741824"},
        UsageCase{"MemoryLimitTooLarge",
                  {"--memory-limit", "1073741825", "ROOT"},
                  "--memory-limit: \"1073741825\" is no number of MiB from 256 to 1073741824"},
        UsageCase{"TimeoutPastADay",
                  {"--timeout", "100000", "ROOT"},
                  "--timeout: \"100000\" is no number of seconds above 0 and up to 86400 (24 "
                  "hours)"},
        UsageCase{
            "UnknownExistingMode", {"--existing", "rename", "ROOT"}, "--existing: \"rename\""},
        UsageCase{"MissingOutputFolder",
                  {"--out", "ROOT/nowhere", "ROOT"},
                  "ROOT/nowhere does not exist"},
        UsageCase{"MissingPathList",
                  {"--files-from", "ROOT/list.txt"},
                  "--files-from: ROOT/list.txt cannot be read"},
        UsageCase{"ValueMissing", {"ROOT", "--report"}, "Missing value after '--report'"},
        UsageCase{"UnknownFormat",
                  {"--to", "wpd", "ROOT"},
                  "--to: \"wpd\" is none of doc, docx, rtf, odt, pdf"},
        UsageCase{"UnknownReshapeMode",
                  {"--reshape", "all", "ROOT"},
                  "--reshape: \"all\" is none of auto, none"},
        UsageCase{"UnknownVerifyMode",
                  {"--verify", "all", "ROOT"},
                  "--verify: \"all\" is none of content, office, none"},
        UsageCase{"AuditOfAnotherFormat",
                  {"--audit", "--to", "docx", "ROOT"},
                  "--audit compares Word 97 files: only with --to doc"},
        UsageCase{"AuditWithoutReading",
                  {"--audit", "--verify", "none", "ROOT"},
                  "--audit: --verify none leaves nothing to do"},
        UsageCase{"AuditPagesCompared",
                  {"--audit", "--compare-pages", "ROOT/pages", "ROOT"},
                  "--audit: --compare-pages draws converted files only"},
        UsageCase{"AuditOfStandardInput",
                  {"--audit", "-"},
                  "--audit: - (standard input) has no Word file to compare"},
        UsageCase{"PagesOfAPdf",
                  {"--to", "pdf", "--compare-pages", "ROOT/pages", "ROOT"},
                  "--compare-pages: --to pdf writes the drawing itself"},
        UsageCase{"StandardInputBesideAFolder",
                  {"-", "ROOT"},
                  "- (standard input) is one document: it takes no other file"},
        UsageCase{"StandardInputBesideAList",
                  {"-", "--files-from", "ROOT/list.txt"},
                  "- (standard input) is one document: it takes no other file"},
        UsageCase{"StandardInputIntoAFolder",
                  {"-", "--out", "ROOT"},
                  "--out: the output of - goes to standard output"},
        UsageCase{"StandardInputInShards", {"-", "--shard", "0/2"}, "--shard: - (standard input)"},
        UsageCase{"StandardInputPagesCompared",
                  {"-", "--compare-pages", "ROOT/pages"},
                  "--compare-pages needs files"},
        UsageCase{"ShardPastTheCount", {"--shard", "2/2", "ROOT"}, "--shard: \"2/2\""},
        UsageCase{"ShardWithoutCount", {"--shard", "1", "ROOT"}, "--shard: \"1\""},
        UsageCase{"ExistingModeMisspelt", {"--existing", "newest", "ROOT"}, "newer"},
        // Found before the first document, not after the whole batch.
        UsageCase{"ReportInAMissingFolder",
                  {"--report", "ROOT/no/such/r.json", "ROOT"},
                  "The report ROOT/no/such/r.json cannot be written"},
        UsageCase{"ReportIsAFolder",
                  {"--report", "ROOT", "ROOT"},
                  "The report ROOT cannot be written: it is a folder"},
        UsageCase{"JournalInAMissingFolder",
                  {"--journal", "ROOT/no/such/j.jsonl", "ROOT"},
                  "The journal ROOT/no/such/j.jsonl cannot be written"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// The bounds the help states are the ones taken: each is accepted.
TEST(Command, TakesTheBoundsOfTimeAndMemory) {
    // Parsed in-process: the top and bottom values the help prints must land exactly on the
    // OfficeLimits constants, so a bound moved in one place and not the other fails here.
    const cli::Options longest = cli::ParseOptions({"--timeout", "86400", "x.odt"});
    EXPECT_EQ(longest.timeout, OfficeLimits::kLongestCallTimeLimit);
    EXPECT_EQ(cli::ParseOptions({"--memory-limit", "256", "x.odt"}).memoryLimit,
              OfficeLimits::kSmallestMemoryLimitBytes);
    EXPECT_EQ(cli::ParseOptions({"--memory-limit", "1073741824", "x.odt"}).memoryLimit,
              OfficeLimits::kLargestMemoryLimitBytes);
    const Tree tree;
    const CommandRun help = runConvert({"--help"}, tree.path("cache"));
    // The same numbers must also appear in the help text itself.
    EXPECT_TRUE(help.out.contains("above 0 and up to 86400 (24 hours)")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("from 256 to 1073741824 MiB")) << help.out.toStdString();
    // Read in an 80-column terminal, no line wraps.
    for (const QString& line : help.out.split(u'\n'))
        EXPECT_LT(line.size(), 80) << line.toStdString();
}

// A name that starts with a dash is a path after "--".
TEST(Command, TakesEveryArgumentAfterTwoDashesAsAPath) {
    // The source's name starts with a dash, and an output of the same base name exists already.
    Tree tree;
    const QString source = tree.write("in/-draft.odt");
    tree.write("out/-draft.doc", "old");
    // Runs from the in folder with a relative name after "--", so "-draft.odt" can only be a path.
    // The skip of the existing output means no office is needed. The expected line names the
    // absolute source, so the relative path must have been resolved against the working folder.
    const CommandRun run =
        runConvert({"--out", tree.path("out"), "--existing", "skip", "--", "-draft.odt"},
                   tree.path("cache"), {}, {}, tree.path("in"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(
        QStringLiteral("[1/1] skipped %1: %2 exists\n").arg(source, tree.path("out/-draft.doc"))))
        << run.out.toStdString();
}

// Both answers are informational, so each must end with status 0.
TEST(Command, HelpAndVersionAnswerWithStatusZero) {
    Tree tree;
    const CommandRun help = runConvert({"--help"}, tree.path("cache"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: larkspan-convert [options] PATH...\n"));
    // Each option must appear with its value name, so a renamed placeholder fails the check.
    for (const char* option :
         {"--out DIR", "--ext LIST", "--files-from FILE", "--existing MODE", "--jobs N",
          "--timeout SECONDS", "--quiet-limit SECONDS", "--memory-limit MIB", "--report FILE",
          "--to FORMAT", "--shard K/N", "--journal FILE"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const CommandRun version = runConvert({"--version"}, tree.path("cache"));
    EXPECT_EQ(version.exitCode, 0);
    // The whole standard output is compared, trailing newline included.
    EXPECT_EQ(version.out, "larkspan-convert 1.0.0\n");
}

// The man page is written by hand: each default it states must be the one the
// program's --help takes from its constants.
struct ManPageDefault {
    // The long option's name without its leading dashes.
    const char* option;
};

void PrintTo(const ManPageDefault& c, std::ostream* os) {
    *os << c.option;
}

class ManPageDefaults : public ::testing::TestWithParam<ManPageDefault> {};

// Finds the default that --help states for one option and the one the man page states, and
// requires them to be the same text.
TEST_P(ManPageDefaults, AreTheDefaultsOfTheHelp) {
    const QString option = QString::fromUtf8(GetParam().option);
    Tree tree;
    const CommandRun help = runConvert({"--help"}, tree.path("cache"));
    ASSERT_EQ(help.exitCode, 0);
    // Matches the option's help entry: a newline and indentation, an optional short form such as
    // "-j, ", then --option and a space. It may run on through continuation lines indented 20 or
    // more spaces, lazily, up to the first "(default: ". It captures up to the first ';' or ')':
    // "(default: X; more)" gives "X".
    const QRegularExpression helpDefault(
        QStringLiteral("\\n\\s+(?:-\\w, )?--%1 [^\\n]*(?:\\n {20,}[^\\n]*)*?\\(default: ([^;)]+)")
            .arg(QRegularExpression::escape(option)));
    // A newline is put in front so that an option on the help's first line still has the \n the
    // pattern begins with.
    const QRegularExpressionMatch inHelp = helpDefault.match(u'\n' + help.out);
    ASSERT_TRUE(inHelp.hasMatch()) << help.out.toStdString();

    QFile page(QStringLiteral(LARKSPAN_SOURCE_DIR "/packaging/larkspan-convert.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString manText = QString::fromUtf8(page.readAll());
    // The option's paragraph: from its .BR line to the next .TP.
    const QString escaped = QString(option).replace(u'-', QStringLiteral("\\-"));
    const qsizetype start = manText.indexOf(QStringLiteral(".BR \\-\\-") + escaped + u' ');
    ASSERT_GE(start, 0) << option.toStdString();
    // The paragraph runs from the option's .BR line to the next .TP.
    const QString paragraph =
        manText.mid(start, manText.indexOf(QStringLiteral(".TP"), start) - start);
    // Captures what follows "Default: ", without the \fB and \fR font switches around it, up to
    // the period that ends the sentence before whitespace: "Default: \fBX\fR." gives "X".
    const QRegularExpressionMatch inPage =
        QRegularExpression(QStringLiteral("Default: (?:\\\\fB)?(.+?)(?:\\\\fR)?\\.\\s"))
            .match(paragraph);
    ASSERT_TRUE(inPage.hasMatch()) << paragraph.toStdString();
    // The help's capture is trimmed because [^;)]+ keeps any space before the closing parenthesis.
    EXPECT_EQ(inPage.captured(1), inHelp.captured(1).trimmed());
}

INSTANTIATE_TEST_SUITE_P(Options, ManPageDefaults,
                         ::testing::Values(ManPageDefault{"ext"}, ManPageDefault{"timeout"},
                                           ManPageDefault{"quiet-limit"},
                                           ManPageDefault{"memory-limit"},
                                           ManPageDefault{"page-limit"}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in test names, so
                             // the dashes go: "quiet-limit" becomes quietlimit.
                             return QString::fromUtf8(info.param.option).remove(u'-').toStdString();
                         });

// Scripts look the codes up in the man page: it lists every code the program
// gives, and no other.
TEST(ManPage, ListsTheErrorCodesOfTheProgram) {
    // Reads the hand-written man page from the source folder.
    QFile page(QStringLiteral(LARKSPAN_SOURCE_DIR "/packaging/larkspan-convert.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    const qsizetype start = text.indexOf(QStringLiteral(".SH ERROR CODES"));
    ASSERT_GE(start, 0);
    // The section ends at the next .SH heading. The search starts one past the section's start so
    // that its own heading is not found.
    const QString section =
        text.mid(start, text.indexOf(QStringLiteral(".SH "), start + 1) - start);
    QStringList listed;
    // Each code is a .B line holding a single word. The list keeps the page's order, so the
    // equality also checks that the page lists the codes in the order ErrorCodes() gives them.
    for (const auto& match :
         QRegularExpression(QStringLiteral("\\n\\.B (\\w+)\\n")).globalMatch(section))
        listed << match.captured(1);
    QStringList codes;
    // The program's own table of codes, by key.
    for (const cli::ErrorCode& code : cli::ErrorCodes()) codes << QLatin1String(code.key);
    EXPECT_EQ(listed, codes);
}

// The help does not say when an office is replaced; the man page does.
TEST(ManPage, StatesTheDocumentsAnOfficeConvertsBeforeItIsReplaced) {
    QFile page(QStringLiteral(LARKSPAN_SOURCE_DIR "/packaging/larkspan-convert.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // \s+ lets the sentence break across lines of the man source between words.
    const QRegularExpressionMatch stated =
        QRegularExpression(QStringLiteral("has converted\\s+(\\d+)\\s+documents"))
            .match(QString::fromUtf8(page.readAll()));
    ASSERT_TRUE(stated.hasMatch());
    // The count stated on the page must equal the constant the program uses.
    EXPECT_EQ(stated.captured(1).toInt(), OfficeLimits::kDocumentsPerOffice);
}

// Every output exists already or the source is missing: nothing is left for an
// office, so none is started, and the report holds a record per source.
TEST(Command, ReportsEverySourceOfABatchSettledBeforeAnyOffice) {
    // Both outputs exist and a third source is never written, so with --existing skip every file
    // is settled without conversion.
    Tree tree;
    const QString a = tree.write("in/a.odt");
    const QString b = tree.write("in/b.ott");
    tree.write("out/a.doc", "old a");
    tree.write("out/b.doc", "old b");
    // The list mixes a CRLF ending and an empty line, both of which must be ignored, so it names
    // exactly three sources: a, b and the missing gone.odt.
    const QString list = QStringLiteral("%1\r\n\n%2\n%3\n").arg(a, b, tree.path("in/gone.odt"));
    // --files-from - takes the list from standard input, which here is the input argument of
    // runConvert.
    const CommandRun run = runConvert({"--out", tree.path("out"), "--existing", "skip", "--report",
                                       tree.path("report.json"), "--files-from", "-"},
                                      tree.path("cache"), list.toUtf8());

    // Status 1 comes from the one failure; the two skips alone would not fail the batch.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // Record lines for scripts on standard output; the failure and the summary of
    // a failed batch on standard error.
    EXPECT_EQ(run.out, QStringLiteral("[1/3] skipped %1: %2 exists\n"
                                      "[2/3] skipped %3: %4 exists\n"
                                      "[3/3] failed %5: No such file or folder.\n")
                           .arg(a, tree.path("out/a.doc"), b, tree.path("out/b.doc"),
                                tree.path("in/gone.odt")));
    // The failure is repeated with the program's prefix, then the summary follows. The elapsed
    // time in its middle varies, so only its start and end are compared.
    EXPECT_TRUE(run.err.startsWith(
        QStringLiteral("larkspan-convert: [3/3] failed %1: No such file or folder.\n"
                       "Converted 0 of 3 files in ")
            .arg(tree.path("in/gone.odt"))))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.endsWith("; 1 failed, 2 skipped.\n"));
    // A skip leaves the old output byte for byte.
    EXPECT_EQ(tree.read("out/a.doc"), "old a");
    // The office's profile would be made under the cache's larkspan folder, so its absence shows
    // no office ran.
    EXPECT_FALSE(QDir(tree.path("cache/larkspan")).exists()) << "an office was started";

    // The report counts match the three record lines above, and the batch ran to its end.
    const QJsonObject report = QJsonDocument::fromJson(tree.read("report.json")).object();
    EXPECT_EQ(report["total"].toInt(), 3);
    EXPECT_EQ(report["skipped"].toInt(), 2);
    EXPECT_EQ(report["failed"].toInt(), 1);
    EXPECT_FALSE(report["interrupted"].toBool());
    // What ran, how and when, for whoever reads the report later.
    EXPECT_EQ(report["program"]["name"], "larkspan-convert");
    EXPECT_EQ(report["program"]["version"], "1.0.0");
    // Only the prefix is compared, since the rest varies from machine to machine; on failure the
    // office object's keys are printed.
    EXPECT_TRUE(report["office"]["version"].toString().startsWith("LibreOffice "))
        << report["office"].toObject().keys().join(' ').toStdString();
    EXPECT_EQ(report["options"]["existing"], "skip");
    EXPECT_EQ(report["options"]["out"], tree.path("out"));
    EXPECT_EQ(report["options"]["files_from"], "-");
    // started is an ISO timestamp with milliseconds. It must lie within 60 seconds of now in
    // either direction, which allows for a slow run.
    const QDateTime started =
        QDateTime::fromString(report["started"].toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(started.isValid()) << report["started"].toString().toStdString();
    EXPECT_LE(std::abs(started.secsTo(QDateTime::currentDateTime())), 60);
    const QJsonArray files = report["files"].toArray();
    ASSERT_EQ(files.size(), 3);
    // A skip keeps its output path and gives its reason as a note, with error and code null. The
    // missing source has a null output and the code source_missing. Both took 0 seconds.
    EXPECT_EQ(files[1].toObject(), (QJsonObject{{"source", b},
                                                {"output", tree.path("out/b.doc")},
                                                {"status", "skipped"},
                                                {"seconds", 0},
                                                {"error", QJsonValue::Null},
                                                {"code", QJsonValue::Null},
                                                {"note", tree.path("out/b.doc") + " exists"},
                                                {"lost", QJsonArray()},
                                                {"reshaped", QJsonArray()},
                                                {"reshaped", QJsonArray()},
                                                {"content", QJsonValue::Null}}));
    EXPECT_EQ(files[2].toObject(), (QJsonObject{{"source", tree.path("in/gone.odt")},
                                                {"output", QJsonValue::Null},
                                                {"status", "failed"},
                                                {"seconds", 0},
                                                {"error", "No such file or folder."},
                                                {"code", "source_missing"},
                                                {"note", QJsonValue::Null},
                                                {"lost", QJsonArray()},
                                                {"reshaped", QJsonArray()},
                                                {"reshaped", QJsonArray()},
                                                {"content", QJsonValue::Null}}));
}

// With --existing fail, an output that existed before the batch is a failure, and the old file is
// not touched.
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
    // The existing output still holds what the test wrote.
    EXPECT_EQ(tree.read("in/a.doc"), "old");
}

// Neither file qualifies: notes.txt has an extension not listed, and .hidden.odt starts with a
// dot. Finding nothing is only a warning, which names the folder and the extensions as patterns.
// The summary goes to standard output because the batch did not fail.
TEST(Command, ASearchThatFindsNothingWarnsAndSucceeds) {
    Tree tree;
    tree.write("in/notes.txt");
    tree.write("in/.hidden.odt");
    const CommandRun run = runConvert({"--ext", "odt,sxw", tree.path("in")}, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QStringLiteral("larkspan-convert: warning: no file to convert in %1 "
                                      "(looked for *.odt, *.sxw)\n")
                           .arg(tree.path("in")));
    EXPECT_TRUE(run.out.startsWith("Converted 0 of 0 files")) << run.out.toStdString();
}

// Outputs that would replace a source: its own fails, another's is renamed away.
TEST(Command, ASourceIsNeverOverwritten) {
    // Converting letter.odt to odt would write letter.odt itself, so it fails with
    // output_is_source. letter.sxw would also make letter.odt, so its output is renamed to letter
    // (2).odt, which exists already and is therefore skipped.
    Tree tree;
    const QString letter = tree.write("in/letter.odt", "user's letter");
    const QString star = tree.write("in/letter.sxw", "star office letter");
    // Converted before; skipped, so that no office is needed to see the name.
    tree.write("in/letter (2).odt", "converted before");
    // Both sources come through --files-from on standard input, in this order.
    const CommandRun run = runConvert(
        {"--to", "odt", "--existing", "skip", "--report", tree.path("r.json"), "--files-from", "-"},
        tree.path("cache"), (letter + '\n' + star + '\n').toUtf8());
    // Status 1 comes from the output_is_source failure.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(tree.read("in/letter.odt"), "user's letter");
    const QJsonArray files =
        QJsonDocument::fromJson(tree.read("r.json")).object()["files"].toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject(),
              (QJsonObject{{"source", letter},
                           {"output", QJsonValue::Null},
                           {"status", "failed"},
                           {"seconds", 0},
                           {"error", QStringLiteral("The output %1 is the source itself: the "
                                                    "source is left as it is.")
                                         .arg(letter)},
                           {"code", "output_is_source"},
                           {"note", QJsonValue::Null},
                           {"lost", QJsonArray()},
                           {"reshaped", QJsonArray()},
                           {"content", QJsonValue::Null}}));
    EXPECT_EQ(files[1].toObject()["source"], star);
    EXPECT_EQ(files[1].toObject()["status"], "skipped");
    EXPECT_EQ(files[1].toObject()["output"], tree.path("in/letter (2).odt"));
    EXPECT_FALSE(QDir(tree.path("cache/larkspan")).exists()) << "an office was started";
}

// A folder where the output file belongs cannot be skipped as an existing output; it fails the
// file.
TEST(Command, AFolderInTheWayOfAnOutputIsAFailureNotASkip) {
    Tree tree;
    const QString a = tree.write("in/a.odt");
    QDir().mkpath(tree.path("in/a.doc"));
    const CommandRun run =
        runConvert({"--existing", "skip", "--report", tree.path("r.json"), a}, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 1);
    const QString error =
        QStringLiteral("A folder is in the way of the output %1.").arg(tree.path("in/a.doc"));
    EXPECT_EQ(run.out, QStringLiteral("[1/1] failed %1: %2\n").arg(a, error));
    const QJsonObject record =
        QJsonDocument::fromJson(tree.read("r.json")).object()["files"].toArray()[0].toObject();
    EXPECT_EQ(record["status"], "failed");
    // A failed record has no output path, even though a folder of that name exists.
    EXPECT_EQ(record["output"], QJsonValue(QJsonValue::Null));
}

// What the file system can tell fails every file in the user's words, before an
// office is started; the message names the user's folder.
struct FolderCase {
    // The case name, used as the test name.
    const char* name;
    // Makes the output folder unwritable; false when this machine cannot.
    std::function<bool(clitest::SmallMount&, Tree&)> spoil;
    // The message, with FOLDER for the output folder.
    const char* message;
    // When true, the program runs as nobody through setpriv, because root writes through missing
    // permission bits.
    bool asNobody = false;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputFolderProblem : public ::testing::TestWithParam<FolderCase> {};

// The output folder is made unusable in a different way by each case. Both sources must then fail
// with the same message, and no office may be started.
TEST_P(OutputFolderProblem, FailsEachFileBeforeAnyOfficeStarts) {
    const FolderCase c = GetParam();
    Tree tree;
    // A 256 KiB tmpfs; where mounting is not allowed, the test is skipped, not failed.
    clitest::SmallMount mount(256);
    if (!mount.isMounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    // Another user reads the tree and writes the cache: every folder open to all.
    QFile::setPermissions(tree.root(), QFileDevice::Permissions(0x7777));
    const QString a = tree.sample("a.odt");
    const QString b = tree.sample("b.odt");
    QDir().mkpath(tree.path("cache"));
    QFile::setPermissions(tree.path("cache"), QFileDevice::Permissions(0x7777));
    // ASSERT stops the test when the folder could not be spoiled, since the run would then show
    // nothing.
    ASSERT_TRUE(c.spoil(mount, tree));
    // setpriv sets the real and effective user and group to nobody and nogroup and drops
    // supplementary groups before starting the converter.
    const QStringList nobody{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    const CommandRun run = runConvert({"--out", mount.path(), a, b}, tree.path("cache"), {},
                                      c.asNobody ? nobody : QStringList());
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QString message = QString::fromUtf8(c.message).replace("FOLDER", mount.path());
    // Both files fail with the same message, in input order. The last failure also appears on
    // standard error.
    EXPECT_EQ(run.out,
              QStringLiteral("[1/2] failed %1: %2\n[2/2] failed %3: %2\n").arg(a, message, b));
    EXPECT_TRUE(run.err.contains(QStringLiteral("failed %1: %2\n").arg(b, message)));
    EXPECT_FALSE(QDir(tree.path("cache/larkspan")).exists()) << "an office was started";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFolderProblem,
    ::testing::Values(FolderCase{"PermissionDenied",
                                 [](clitest::SmallMount& mount, Tree&) {
                                     // Read and execute for owner and others, with no write bit at
                                     // all: nobody can list the folder but not create files in it.
                                     return QFile::setPermissions(
                                         mount.path(),
                                         QFileDevice::ReadOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther | QFileDevice::ExeOwner);
                                 },
                                 "cannot write into FOLDER: permission denied", true},
                      FolderCase{
                          "ReadOnlyFileSystem",
                          [](clitest::SmallMount& mount, Tree&) { return mount.remountReadOnly(); },
                          "FOLDER is on a read-only file system"},
                      FolderCase{"FullDevice",
                                 [](clitest::SmallMount& mount, Tree&) {
                                     // fill() reports failure only through its own ASSERT, so this
                                     // step always returns true.
                                     mount.fill();
                                     return true;
                                 },
                                 "no space left on the device holding FOLDER"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
