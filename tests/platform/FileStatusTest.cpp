/*
 * Checks the file-status, rename, append-writing and folder-making helpers against real files in a
 * temporary folder whose names are raw bytes that are not UTF-8. ForeignNames builds each path
 * from the folder's native bytes plus a name and decodes it with PathFromNative, so every helper
 * must find the file under those exact bytes. Some tests also place beside it the file Qt's own
 * decoding would name with U+FFFD, to show the two are kept apart. The parameterised cases fix how
 * FailureFromErrno maps errno values to failure numbers while keeping the description word for
 * word. AppendToFile answers with an empty QString on success; the rename and folder helpers
 * answer with an errno value, zero meaning success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/Failure.h"
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

// One errno value with the FailureNumber that FailureFromErrno must give for it; name only labels
// the instance in test output.
struct ErrnoCase {
    const char* name;
    int error;
    int number;
};

// Lets GoogleTest print a case by its name instead of dumping the struct's bytes when an
// expectation fails.
void PrintTo(const ErrnoCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureFromErrnoCases : public ::testing::TestWithParam<ErrnoCase> {};

// The folder scan drops a folder for 70 and 76 alone: any other error keeps it.
TEST_P(FailureFromErrnoCases, GivesTheNumberOfTheErrorAndKeepsTheWords) {
    const ErrnoCase c = GetParam();
    // The same description goes in for every case, so the check below shows it passes through
    // unchanged whatever the error.
    const Failure failure = FailureFromErrno(c.error, QStringLiteral("/docs cannot be read"));
    EXPECT_EQ(failure.number(), c.number);
    EXPECT_EQ(failure.description(), QStringLiteral("/docs cannot be read"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailureFromErrnoCases,
    ::testing::Values(ErrnoCase{"AccessRefused", EACCES, FailureNumber::kPermissionDenied},
                      ErrnoCase{"OperationNotPermitted", EPERM, FailureNumber::kPermissionDenied},
                      ErrnoCase{"Missing", ENOENT, FailureNumber::kPathNotFound},
                      ErrnoCase{"FileOnTheWay", ENOTDIR, FailureNumber::kPathNotFound},
                      ErrnoCase{"ReadOnlyFileSystem", EROFS, FailureNumber::kPathFileAccessError},
                      ErrnoCase{"DeviceFull", ENOSPC, FailureNumber::kPathFileAccessError},
                      ErrnoCase{"LoopOfLinks", ELOOP, FailureNumber::kPathFileAccessError},
                      ErrnoCase{"DeviceError", EIO, FailureNumber::kPathFileAccessError}),
    [](const auto& info) { return std::string(info.param.name); });

// Names that are not UTF-8, beside the file Qt would take each for.
struct ForeignNames {
    // Removed with everything in it when the test's ForeignNames goes out of scope.
    QTemporaryDir dir;
    QString path(const QByteArray& name) const {
        // The name's bytes are joined to the folder's encoded bytes before any decoding, so a name
        // holding bytes that are not UTF-8 keeps them instead of turning into U+FFFD.
        return PathFromNative(QFile::encodeName(dir.path()) + '/' + name);
    }
};

TEST(FileStatus, KindSizeNanosecondTimeAndIdentity) {
    ForeignNames names;
    const QString file = names.path("R\xe9sum\xe9.odt");
    ASSERT_EQ(AppendToFile(file, "twelve bytes"), QString());
    // Seconds and nanoseconds are set apart, so the status below must carry the full 123456789
    // nanoseconds rather than a rounded time.
    ASSERT_EQ(SetModificationTime(file, 1000000000, 123456789), 0);
    ASSERT_EQ(MakeSymbolicLink(file, names.path("link")), 0);
    // Made with the raw link call on native bytes, so the file and the hard link are one file
    // under two names, which SameFile must match.
    ASSERT_EQ(::link(NativePath(file).constData(), NativePath(names.path("hard")).constData()), 0);
    // The twin is written through Qt's own name encoding, so it sits beside the file under the
    // name a lossy decoding would give it; SameFile must not take one for the other.
    test::writeFile(names.dir.filePath(u"R\xfffdsum\xfffd.odt"_qs), "the twin");

    const auto status = StatusOf(file);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, FileKind::kFile);
    // The text written, "twelve bytes", is 12 bytes long.
    EXPECT_EQ(status->size, 12);
    EXPECT_EQ(status->seconds, 1000000000);
    EXPECT_EQ(status->nanoseconds, 123456789);
    EXPECT_EQ(StatusOf(names.dir.path())->kind, FileKind::kFolder);
    EXPECT_TRUE(SameFile(file, names.path("link")));
    EXPECT_TRUE(SameFile(names.path("hard"), file));
    EXPECT_FALSE(SameFile(file, names.dir.filePath(u"R\xfffdsum\xfffd.odt"_qs)));
    EXPECT_FALSE(SameFile(file, names.path("missing")));

    int error = 0;
    // StatusOf gives nothing on failure and, when given a pointer, stores the errno there.
    EXPECT_FALSE(StatusOf(names.path("missing"), &error));
    EXPECT_EQ(error, ENOENT);
    // A path that goes below a regular file fails with ENOTDIR, not ENOENT.
    EXPECT_FALSE(StatusOf(file + QStringLiteral("/below"), &error));
    EXPECT_EQ(error, ENOTDIR);
}

TEST(FileStatus, RenamingReplacesOnlyWhenAllowed) {
    ForeignNames names;
    const QString from = names.path("new \xff.doc");
    const QString to = names.path("old \xfe.doc");
    ASSERT_EQ(AppendToFile(from, "new"), QString());
    ASSERT_EQ(AppendToFile(to, "old"), QString());

    // Replacing::kNever refuses an existing target with EEXIST and leaves both files as they were;
    // without that argument the rename replaces the target.
    EXPECT_EQ(RenameFile(from, to, Replacing::kNever), EEXIST);
    EXPECT_EQ(ReadFileBytes(to, 10), "old");
    EXPECT_EQ(RenameFile(from, to), 0);
    EXPECT_EQ(ReadFileBytes(to, 10), "new");
    EXPECT_FALSE(PathExists(from));
    // With nothing at the target, kNever renames as usual and answers 0.
    EXPECT_EQ(RenameFile(to, names.path("free \xfd.doc"), Replacing::kNever), 0);
    EXPECT_EQ(ReadFileBytes(names.path("free \xfd.doc"), 10), "new");
    // The file under to was moved away by the rename just before, so renaming it again gives
    // ENOENT.
    EXPECT_EQ(RenameFile(to, from), ENOENT);
}

TEST(FileStatus, WritableFilesAppendOrRefuseWhatIsThere) {
    ForeignNames names;
    const QString path = names.path("journal \xe9.jsonl");
    {
        WritableFile file(path, WritableFile::Opening::kAppend);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.write("one\n"), 0);
    }
    {
        WritableFile file(path, WritableFile::Opening::kAppend);
        // Opening the same path with kAppend again adds after what the first opening wrote instead
        // of truncating it.
        EXPECT_EQ(file.write(QByteArray(100000, 'x')), 0);
        EXPECT_EQ(file.sync(), 0);
    }
    // The 4 bytes of "one\n" plus the 100000 bytes of x make 100004.
    EXPECT_EQ(FileSize(path), 100004);
    EXPECT_EQ(ReadFileBytes(path, 4), "one\n");

    // kNew refuses a file that exists already, and openError keeps the errno for the caller.
    const WritableFile again(path, WritableFile::Opening::kNew);
    EXPECT_FALSE(again.isOpen());
    EXPECT_EQ(again.openError(), EEXIST);
    const WritableFile nowhere(names.path("no/such/j.jsonl"), WritableFile::Opening::kAppend);
    // kAppend creates the file but no missing folders above it, so the open fails with ENOENT.
    EXPECT_EQ(nowhere.openError(), ENOENT);
}

TEST(FileStatus, FoldersAreMadeWithTheirParentsAndCheckedForWriting) {
    ForeignNames names;
    const QString deep = names.path("a \xe9/b/c");
    EXPECT_EQ(MakeFolders(deep), 0);
    EXPECT_TRUE(IsFolder(deep));
    // Making a folder that is there already counts as success rather than EEXIST.
    EXPECT_EQ(MakeFolders(deep), 0) << "a folder that is there already";
    EXPECT_EQ(FolderWriteError(deep), 0);

    const QString file = names.path("a \xe9/file");
    ASSERT_EQ(AppendToFile(file, "x"), QString());
    // A file in the path's chain stops MakeFolders with ENOTDIR; FolderWriteError gives the same
    // for a file that is no folder.
    EXPECT_EQ(MakeFolders(file + QStringLiteral("/below")), ENOTDIR);
    EXPECT_EQ(FolderWriteError(file), ENOTDIR);
    EXPECT_EQ(FolderWriteError(names.path("missing")), ENOENT);
}

}  // namespace
}  // namespace larkspan
