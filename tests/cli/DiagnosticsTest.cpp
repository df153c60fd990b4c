// File-system failures met in the middle of a batch, with real offices: each is
// said in the user's words and names the user's files, never a temporary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "CliTestSupport.h"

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
    EXPECT_TRUE(
        out.contains(QStringLiteral("/40] failed %1: %1 no longer exists\n").arg(sources.last())))
        << out.toStdString();
}

}  // namespace
}  // namespace larkspan
