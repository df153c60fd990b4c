// larkspan-convert --to: each format through a real office, read back by a
// reader that is not LibreOffice; and each format's output check on damaged files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>

#include "CliTestSupport.h"
#include "conversion/OutputFormat.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

// The text every sample conversion must bring back; each format's reader below has to find it in
// the converted file.
const QString kSampleText = QStringLiteral("Larkspan sample: headings and lists");

QString programOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A reader that runs past 60 seconds or exits non-zero yields an empty string, so the contains
    // check on the sample text then fails.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One target format: the name passed to --to, the file extension expected on the output, and the
// reader that extracts its text.
struct FormatCase {
    const char* name;
    const char* extension;
    // The text a reader that is not LibreOffice finds in the output.
    std::function<QString(const QString&)> text;
};

// Lets gtest print a case by its format name in failure messages instead of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

QString catdoc(const QString& path) {
    return programOutput("catdoc", {"-w", path});
}
QString zipPart(const QString& path, const QString& part) {
    return programOutput("unzip", {"-p", path, part});
}

class TargetFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TargetFormat, ConvertsASampleWhoseTextReadsBack) {
    const FormatCase c = GetParam();
    Tree tree;
    const QString source = tree.sample("in/letter.odt");
    const QString out = tree.path("out");
    QDir().mkpath(out);
    const CommandRun run =
        runConvert({"--to", c.name, "--jobs", "1", "--out", out, source}, tree.path("cache"));
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QString output = out + "/letter." + c.extension;
    // Only the prefix is pinned: the part after the first " (" is copied from the actual first
    // line, so a line like "[1/1] converted a -> b (2.1 s)" matches whatever the parenthesised
    // tail says.
    EXPECT_EQ(run.out.section('\n', 0, 0),
              QStringLiteral("[1/1] converted %1 -> %2").arg(source, output) + " (" +
                  run.out.section(" (", 1, 1).section('\n', 0, 0));
    EXPECT_TRUE(c.text(output).contains(kSampleText)) << c.text(output).toStdString();
    // The format's own output check must also accept the good file, which is the counterpart of
    // the damage cases below.
    EXPECT_TRUE(FindOutputFormat(c.name)->check(output));
    // Nothing else in the output folder: no temporary, no lock.
    EXPECT_EQ(tree.names("out"), QStringList{QStringLiteral("letter.") + c.extension});
}

// The last lambda names each instance after its format, giving test names such as
// ConvertsASampleWhoseTextReadsBack/docx.
INSTANTIATE_TEST_SUITE_P(
    Formats, TargetFormat,
    ::testing::Values(
        FormatCase{"doc", "doc", catdoc}, FormatCase{"rtf", "rtf", catdoc},
        FormatCase{"docx", "docx",
                   [](const QString& path) { return zipPart(path, "word/document.xml"); }},
        FormatCase{"odt", "odt", [](const QString& path) { return zipPart(path, "content.xml"); }},
        FormatCase{"pdf", "pdf",
                   [](const QString& path) {
                       return programOutput("pdftotext", {path, "-"});
                   }}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Damaged outputs: each check refuses what an office killed mid-save or a wrong
// filter would leave.
struct DamageCase {
    const char* name;
    // A name for FindOutputFormat; the extension and check both come from that table, not from
    // this case.
    const char* format;
    // Turns a good output into the damaged file; the good output is at `path`.
    std::function<void(const QString& path, Tree& tree)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

void cutInHalf(const QString& path, Tree&) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Keeps the first half of the bytes, so a 10,000-byte file becomes 5,000 bytes, which is what
    // a save cut off partway leaves.
    ASSERT_TRUE(file.resize(file.size() / 2));
}

// Rebuilds a zip with one entry replaced or dropped.
void rezip(const QString& path, Tree& tree, const QString& entry, const QByteArray& replacement) {
    const QString folder = tree.path("unpacked");
    // Clears anything an earlier rezip in the same tree left unpacked, so only this archive's
    // entries are packed back.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(QProcess::execute("unzip", {"-q", "-d", folder, path}), 0);
    // A null QByteArray means the entry is dropped; an empty but non-null one would be written as
    // an empty entry instead.
    if (replacement.isNull())
        ASSERT_TRUE(QFile::remove(folder + '/' + entry));
    else
        tree.write("unpacked/" + entry, replacement);
    // zip adds to an archive that already exists, so the original is removed first and the rebuilt
    // file holds only the unpacked entries.
    ASSERT_TRUE(QFile::remove(path));
    QProcess zip;
    zip.setWorkingDirectory(folder);
    // mimetype first and stored, as a package must have it.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    // removeAll returns how many names it took out; mimetype is packed alone, uncompressed (-0),
    // before every other entry.
    if (names.removeAll("mimetype") > 0) {
        zip.start("zip", {"-q", "-X", "-0", path, "mimetype"});
        ASSERT_TRUE(zip.waitForFinished());
    }
    // The remaining entries and folders are added recursively after mimetype, so its place as the
    // first entry holds.
    zip.start("zip", QStringList{"-q", "-X", "-r", path} + names);
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0);
}

class OutputCheck : public ::testing::TestWithParam<DamageCase> {};

TEST_P(OutputCheck, RefusesADamagedOutputAndTakesTheGoodOne) {
    const DamageCase c = GetParam();
    Tree tree;
    const QString source = tree.sample("letter.odt");
    QDir().mkpath(tree.path("out"));
    const CommandRun good =
        runConvert({"--to", c.format, "--out", tree.path("out"), source}, tree.path("cache"));
    ASSERT_EQ(good.exitCode, 0) << good.err.toStdString();
    const QString output = tree.path("out/letter.") + FindOutputFormat(c.format)->extension;
    // The check must accept the good output before the damage, so that a false result afterwards
    // comes from the damage alone.
    const auto check = FindOutputFormat(c.format)->check;
    ASSERT_TRUE(check(output));
    c.damage(output, tree);
    EXPECT_FALSE(check(output));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, OutputCheck,
    ::testing::Values(DamageCase{"DocCutShort", "doc",
                                 [](const QString& path, Tree&) {
                                     QFile file(path);
                                     ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                                     // Cuts the file to 512 bytes whatever its size, unlike
                                     // cutInHalf.
                                     ASSERT_TRUE(file.resize(512));
                                 }},
                      DamageCase{"DocxCutShort", "docx", cutInHalf},
                      DamageCase{"DocxWithoutItsMainPart", "docx",
                                 [](const QString& path, Tree& tree) {
                                     rezip(path, tree, "word/document.xml", QByteArray());
                                 }},
                      DamageCase{"DocxWithAnotherContentType", "docx",
                                 [](const QString& path, Tree& tree) {
                                     // Keeps the main part but declares its content type as plain
                                     // application/xml.
                                     rezip(path, tree, "[Content_Types].xml",
                                           "<Types><Override PartName=\"/word/document.xml\" "
                                           "ContentType=\"application/xml\"/></Types>");
                                 }},
                      DamageCase{"OdtCutShort", "odt", cutInHalf},
                      DamageCase{"OdtThatIsASpreadsheet", "odt",
                                 [](const QString& path, Tree& tree) {
                                     // Keeps the package intact but names it a spreadsheet in its
                                     // mimetype.
                                     rezip(path, tree, "mimetype",
                                           "application/vnd.oasis.opendocument.spreadsheet");
                                 }},
                      DamageCase{"OdtWithoutContent", "odt",
                                 [](const QString& path, Tree& tree) {
                                     rezip(path, tree, "content.xml", QByteArray());
                                 }},
                      DamageCase{"RtfCutShort", "rtf", cutInHalf},
                      DamageCase{"PdfCutShort", "pdf", cutInHalf}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkspan
