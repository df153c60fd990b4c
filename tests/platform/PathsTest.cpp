#include "platform/Failure.h"
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace larkspan {
namespace {

struct PathCase {
    const char* path;
    const char* fileName;
    const char* folder;
};

class PathPieces : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPieces, FileNameAndFolder) {
    const PathCase c = GetParam();
    EXPECT_EQ(ExtractFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.fileName));
    EXPECT_EQ(ExtractFolder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder));
}

INSTANTIATE_TEST_SUITE_P(Paths, PathPieces,
                         ::testing::Values(PathCase{"/docs/a.odt", "a.odt", "/docs/"},
                                           PathCase{"a.odt", "a.odt", ""},
                                           PathCase{"/docs/", "", "/docs/"},
                                           PathCase{"", "", ""},
                                           // A backslash is an ordinary character here.
                                           PathCase{"C:\\docs\\a.odt", "C:\\docs\\a.odt", ""},
                                           PathCase{"/", "", "/"}));

TEST(NormalizeBackslashes, CollapsesPairsInOnePass) {
    const std::vector<std::pair<QString, QString>> cases{
        {"/docs//a.odt", "/docs/a.odt"},
        {"/out///a", "/out//a"},          // three become two
        {"////server/share//x", "//server/share/x"},  // four become two
        {"//docs", "/docs"},              // no network-path rule here
        {"/", "/"},
        {"//", "/"},
        {"", ""},
        {"/ünï/代码//x.odt", "/ünï/代码/x.odt"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(NormalizeBackslashes(input), expected) << input.toStdString();
}

TEST(FileSystemHelpers, FoldersFilesAndMissingPaths) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a file.odt"));
    test::writeFile(file);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(),
                        QFile::encodeName(dir.filePath("link")).constData()),
              0);

    EXPECT_TRUE(IsFolder(dir.path()));
    EXPECT_TRUE(IsFolder(QStringLiteral("/")));
    EXPECT_TRUE(IsFolder(dir.filePath("link")));
    EXPECT_FALSE(IsFolder(file));
    EXPECT_FALSE(IsFolder(dir.filePath("missing")));
    EXPECT_FALSE(IsFolder(QString()));

    EXPECT_TRUE(IsFilePresent(file));
    EXPECT_FALSE(IsFilePresent(dir.filePath("missing")));
    EXPECT_FALSE(IsFilePresent(QString()));
}

TEST(FileSystemHelpers, AttributesFollowTheDesktopRules) {
    QTemporaryDir dir;
    test::writeFile(dir.filePath("plain.odt"));
    test::writeFile(dir.filePath(".hidden.odt"));
    QDir(dir.path()).mkdir(QStringLiteral(".cache"));
    QDir(dir.path()).mkdir(QStringLiteral("visible"));
    ASSERT_EQ(::symlink("visible", QFile::encodeName(dir.filePath(".junction")).constData()), 0);

    using namespace Attribute;
    EXPECT_EQ(FileAttributes(dir.filePath("plain.odt")) & ~kReadOnly, kArchive);
    EXPECT_EQ(FileAttributes(dir.filePath(".hidden.odt")) & ~kReadOnly, kArchive | kHidden);
    EXPECT_EQ(FileAttributes(dir.filePath(".cache")) & ~kReadOnly, kDirectory | kHidden | kSystem);
    EXPECT_EQ(FileAttributes(dir.filePath(".cache/")) & ~kReadOnly, kDirectory | kHidden | kSystem);
    EXPECT_EQ(FileAttributes(dir.filePath("visible")) & ~kReadOnly, kDirectory);
    EXPECT_EQ(FileAttributes(dir.filePath(".junction")) & ~kReadOnly,
              kDirectory | kHidden | kSystem | kAlias);
    try {
        FileAttributes(dir.filePath("missing"));
        FAIL() << "a missing path has no attributes";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::kPathNotFound);
    }
}

TEST(FileSystemHelpers, DesktopFolderEndsInOneSeparator) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path() + "/"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    const QString desktop = GetDesktopFolder();
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(desktop, home.path() + QStringLiteral("/Desktop/"));
}

}  // namespace
}  // namespace larkspan
