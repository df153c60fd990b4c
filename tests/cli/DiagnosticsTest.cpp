// File-system failures met in the middle of a batch, with real offices: each is
// said in the user's words and names the user's files, never a temporary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include "CliTestSupport.h"
#include "conversion/FileChecks.h"
#include "conversion/OutputFile.h"
#include "conversion/office/OfficeTexts.h"
#include "platform/Failure.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

using clitest::CommandRun;
using clitest::runConvert;
using clitest::Tree;

// Room for the office's first blocks but not for a Word file: the folder passes
// the look before the office and the save itself fails.
TEST(Diagnostics, ADeviceThatFillsDuringTheSaveIsNamedNotTheTemporary) {
    Tree tree;
    clitest::SmallMount mount(48);
    if (!mount.isMounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    {
        QFile filler(mount.path() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        ASSERT_EQ(filler.write(QByteArray(40 * 1024, 'x')), 40 * 1024);
    }
    const QString source = tree.sample("in/a.odt");
    const CommandRun run = runConvert({"--out", mount.path(), source}, tree.path("cache"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QStringLiteral("[1/1] failed %1: no space left on the device holding %2\n")
                           .arg(source, mount.path()));
    EXPECT_FALSE(run.err.contains(".~larkspan")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(".cxx:")) << run.err.toStdString();
    EXPECT_EQ(QDir(mount.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

// The office's store may end without an error on a device that filled up,
// leaving a cut-off file: the device is named, not the format.
TEST(Diagnostics, AStoreCutShortByAFullDeviceSaysSo) {
    clitest::SmallMount mount(64);
    if (!mount.isMounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString output = mount.path() + "/a.doc";
    const QDateTime start = QDateTime::currentDateTime();
    OutputFile file(output);
    test::writeFile(file.temporary(), test::MinimalWord97Bytes().left(8));
    mount.fill();
    try {
        file.commit(start);
        ADD_FAILURE() << "a cut-off output was put in place";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(),
                  QStringLiteral("%1 could not be written whole: no space left on the device "
                                 "holding %2")
                      .arg(output, mount.path()));
    }
}

// However a full device shows (the system's error, the office's failed store in
// its own words, an office that stopped while its output could not grow), it
// is said in one sentence that names the folder and where its file system is
// mounted.
struct FullDeviceCase {
    const char* name;
    // What the office said; TEMPORARY and TEMPORARY_URL stand for the temporary.
    const char* officeMessage;
};

class FullDeviceTest : public ::testing::TestWithParam<FullDeviceCase> {};

TEST_P(FullDeviceTest, IsNamedInOneSentence) {
    Tree tree;
    clitest::SmallMount mount(64);
    if (!mount.isMounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString folder = mount.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString output = folder + "/a.doc";
    const QString temporary = folder + "/.~larkspan-1-0badcafe.doc";
    mount.fill();
    QString message = QString::fromUtf8(GetParam().officeMessage);
    message.replace(
        "TEMPORARY_URL",
        QUrl::fromLocalFile(temporary).toString(QUrl::FullyEncoded).replace("~", "%7E"));
    message.replace("TEMPORARY", temporary);
    EXPECT_EQ(CodedOfficeFailure(tree.sample("in/a.odt"), output, temporary, message, nullptr).text,
              QStringLiteral("no space left on the device holding %1 (the file system mounted "
                             "at %2)")
                  .arg(folder, mount.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, FullDeviceTest,
    ::testing::Values(
        FullDeviceCase{"TheSystemsError", "TEMPORARY: No space left on device"},
        FullDeviceCase{"TheOfficesFailedStore",
                       "SfxBaseModel::impl_store <TEMPORARY_URL> failed: 0x11b(Error Area:Io "
                       "Class:Abort Code:27) at ./sfx2/source/doc/sfxbasemodel.cxx:3207 "
                       "com.sun.star.ucb.InteractiveAugmentedIOException"},
        FullDeviceCase{"AnOfficeThatStopped",
                       "The office stopped making progress on a.odt for 30 seconds and was "
                       "ended."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Diagnostics, ASourceDeletedDuringTheBatchIsNamed) {
    Tree tree;
    QStringList sources;
    for (int i = 0; i < 40; ++i) sources << tree.sample(QStringLiteral("in/doc-%1.odt").arg(i));
    QProcess process;
    process.setEnvironment(clitest::convertEnvironment(tree.path("cache")));
    process.start(LARKSPAN_CONVERT, {"--jobs", "1", "--files-from", "-"});
    process.write((sources.join('\n') + '\n').toUtf8());
    process.closeWriteChannel();
    QString out;
    while (!out.contains(" converted ")) {
        ASSERT_TRUE(process.waitForReadyRead(120000)) << out.toStdString();
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    ASSERT_TRUE(QFile::remove(sources.last()));
    ASSERT_TRUE(process.waitForFinished(120000));
    out += QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 1);
    // Named once: the message names it.
    EXPECT_TRUE(
        out.contains(QStringLiteral("/40] failed %1 no longer exists\n").arg(sources.last())))
        << out.toStdString();
}

// The office's own text, when the file system shows nothing wrong, keeps its
// meaning but loses every location in the office's code (7.4 adds one per
// rethrow) and names the output instead of the hidden temporary.
TEST(Diagnostics, AnOfficeMessageNamesTheOutputWithoutCodeLocations) {
    Tree tree;
    const QString source = tree.sample("a.odt");
    const QString output = tree.path("out/a.doc");
    const QString temporary = tree.path("out/.~larkspan-7954-0badf00d.doc");
    QDir().mkpath(tree.path("out"));
    const QString office =
        QStringLiteral(
            "SfxBaseModel::impl_store <%1> failed: 0x507(Error Area:Io Class:Access "
            "Code:7) at ./sfx2/source/doc/sfxbasemodel.cxx:3207 at "
            "./sfx2/source/doc/sfxbasemodel.cxx:1783 The office asked "
            "com.sun.star.ucb.InteractiveAugmentedIOException and was refused.")
            .arg(QUrl::fromLocalFile(temporary).toString(QUrl::FullyEncoded));
    EXPECT_EQ(CodedOfficeFailure(source, output, temporary, office, nullptr).text,
              QStringLiteral("SfxBaseModel::impl_store <%1> failed: 0x507(Error Area:Io "
                             "Class:Access Code:7) The office asked "
                             "com.sun.star.ucb.InteractiveAugmentedIOException and was refused.")
                  .arg(output));
}

}  // namespace
}  // namespace larkspan
