/*
 * Tests how output names are chosen and how an output file is written. OutputPathFor turns a
 * source path into a .doc path, either beside the source or in a folder. OutputClaims gives each
 * source its own output name, and WriterInputFilter names the input filter for Writer files.
 * OutputFile is written through its temporary, and commit places that temporary at the output only
 * when it checks as a Word 97 file and never over a file that appeared unasked. The placed output
 * carries the source's modification time when carryTimeOf was called.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "conversion/OutputFile.h"
#include "conversion/OutputNames.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

struct NameCase {
    const char* name;
    const char* source;
    // When this is false, the output goes beside the source and folder is unused; every such row
    // passes an empty folder.
    bool intoFolder;
    const char* folder;
    const char* output;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputPaths : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputPaths, FollowTheSourceName) {
    const NameCase c = GetParam();
    EXPECT_EQ(OutputPathFor(QString::fromUtf8(c.source), c.intoFolder, QString::fromUtf8(c.folder)),
              QString::fromUtf8(c.output));
}

// Worked names: report.final.odt loses only .odt, and REPORT.ODT gets a lowercase .doc. Doubled
// slashes in /in//a and /out//x/ collapse. A name without a dot of its own, even inside a dotted
// folder or as a dot-file, keeps all of it and gains .doc.
INSTANTIATE_TEST_SUITE_P(
    Names, OutputPaths,
    ::testing::Values(
        NameCase{"BesideTheSource", "/in/report.odt", false, "", "/in/report.doc"},
        NameCase{"IntoAFolderLastDotOnly", "/in/report.final.odt", true, "/out/",
                 "/out/report.final.doc"},
        NameCase{"IntoAFolderWithoutSlash", "/in/report.final.odt", true, "/out",
                 "/out/report.final.doc"},
        // A folder's dot never starts an extension; no extension keeps the name.
        NameCase{"NoExtension", "/in/readme", false, "", "/in/readme.doc"},
        NameCase{"DotInTheFolderOnly", "/my.dir/readme", false, "", "/my.dir/readme.doc"},
        NameCase{"DotFile", "/in/.profile", false, "", "/in/.profile.doc"},
        NameCase{"IntoTheRootUpperCase", "/in/REPORT.ODT", true, "/", "/REPORT.doc"},
        NameCase{"DoubledSlashesAndAwkwardCharacters", "/in//a b#1 %.odt", true, "/out//x/",
                 "/out/x/a b#1 %.doc"},
        NameCase{"NonAsciiTemplate", "/in/übersicht.ott", false, "", "/in/übersicht.doc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputClaims, DifferentSourcesNeverShareAnOutput) {
    OutputClaims claims;
    EXPECT_EQ(claims.claim("/in/a.odt", "/out/a.doc"), "/out/a.doc");
    // A second source asking for a name that is taken gets " (2)" before the extension, and a
    // third gets " (3)".
    EXPECT_EQ(claims.claim("/in/a.ott", "/out/a.doc"), "/out/a (2).doc");
    EXPECT_EQ(claims.claim("/other/a.odt", "/out/a.doc"), "/out/a (3).doc");
    // The same source listed again converts to the same output.
    EXPECT_EQ(claims.claim("/in/a.odt", "/out/a.doc"), "/out/a.doc");
    // "a (2).doc" already went to /in/a.ott, so the suffix is added after the whole stem, giving
    // "a (2) (2)" rather than "a (3)".
    EXPECT_EQ(claims.claim("/in/a (2).odt", "/out/a (2).doc"), "/out/a (2) (2).doc");
}

// Where the output folder ignores case, these would be one file.
TEST(OutputClaims, NamesThatDifferOnlyInCaseAreOneName) {
    OutputClaims claims;
    EXPECT_EQ(claims.claim("/in/Report.odt", "/out/Report.doc"), "/out/Report.doc");
    EXPECT_EQ(claims.claim("/in/report.odt", "/out/report.doc"), "/out/report (2).doc");
    // With case ignored, "REPORT (2).doc" matches "report (2).doc" given out just above, so it
    // also gains " (2)".
    EXPECT_EQ(claims.claim("/in/REPORT (2).odt", "/out/REPORT (2).doc"), "/out/REPORT (2) (2).doc");
    // Folders are told apart as the file system names them.
    EXPECT_EQ(claims.claim("/In/report.odt", "/Out/report.doc"), "/Out/report.doc");
}

TEST(OutputNames, WriterSourcesNameTheirInputFilter) {
    EXPECT_EQ(WriterInputFilter("/a/x.odt"), "writer8");
    EXPECT_EQ(WriterInputFilter("/a/X.OTT"), "writer8_template");
    EXPECT_EQ(WriterInputFilter("/a/x.sxw"), "StarOffice XML (Writer)");
    EXPECT_EQ(WriterInputFilter("/a/x.stw"), "writer_StarOffice_XML_Writer_Template");
    EXPECT_EQ(WriterInputFilter("/a/x.txt"), "");
    // Only the file's own extension counts, matched without regard to case. A dot in a folder
    // name, or a file named just "odt", gives no filter.
    EXPECT_EQ(WriterInputFilter("/a.odt/readme"), "");
    EXPECT_EQ(WriterInputFilter("/a/odt"), "");
    EXPECT_EQ(WriterInputFilter(PathFromNative("/R\xe9sum\xe9.odt")), "writer8");
}

TEST(OutputFile, OnlyAVerifiedWordFileReplacesTheOutput) {
    QTemporaryDir dir;
    const QString output = dir.filePath("a.doc");
    test::writeFile(output, "precious");
    const QDateTime start = QDateTime::currentDateTime();
    {
        OutputFile file(output);
        EXPECT_THROW(file.commit(start), Failure);  // nothing written
        test::writeFile(file.temporary(), "plain text, not a Word file");
        // Text that is not a Word 97 file is refused as well, and the output keeps its old bytes.
        EXPECT_THROW(file.commit(start), Failure);
    }
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "precious");
    // Hidden files are listed too, so this shows that no temporary is left behind once the refused
    // OutputFile is destroyed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.doc"});

    OutputFile file(output);
    test::writeFile(file.temporary(), test::MinimalWord97Bytes());
    file.commit(start);
    EXPECT_TRUE(IsWord97Document(output));
    EXPECT_FALSE(QFile::exists(file.temporary()));
}

// Another run into the same folder may write the same name meanwhile: its file
// is never replaced unasked, and the output carries its source's time.
TEST(OutputFile, NeverReplacesAFileThatAppearedUnaskedAndCarriesTheSourcesTime) {
    QTemporaryDir dir;
    const QString source = dir.filePath("a.odt");
    test::writeFile(source, "source");
    QFile stamped(source);
    ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
    // The source is dated a day back, so the output's time can match it only by being carried
    // over.
    ASSERT_TRUE(stamped.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                    QFileDevice::FileModificationTime));
    const std::optional<SourceIdentity> loaded = IdentityOf(source);
    ASSERT_TRUE(loaded);
    const QString output = dir.filePath("a.doc");
    const QDateTime start = QDateTime::currentDateTime();
    OutputFile file(output);
    file.carryTimeOf(*loaded);
    test::writeFile(file.temporary(), test::MinimalWord97Bytes());
    test::writeFile(output, "someone else's");

    // Replaceable::none() allows no existing file to be replaced, so commit returns false and the
    // other run's file stays.
    EXPECT_FALSE(file.commit(start, {}, Replaceable::none()));
    EXPECT_FALSE(file.isCommitted());
    EXPECT_FALSE(file.placeAt(output));
    // placeAt refuses a name that already exists and takes a free one; output() then reports that
    // name.
    EXPECT_TRUE(file.placeAt(dir.filePath("a (2).doc")));

    EXPECT_EQ(file.output(), dir.filePath("a (2).doc"));
    QFile other(output);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "someone else's");
    EXPECT_TRUE(IsWord97Document(file.output()));
    const std::optional<SourceIdentity> placed = IdentityOf(file.output());
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::pair(placed->seconds, placed->nanoseconds),
              std::pair(loaded->seconds, loaded->nanoseconds));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a (2).doc", "a.doc", "a.odt"}));
}

}  // namespace
}  // namespace larkspan
