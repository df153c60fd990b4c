/*
 * Fixes the path helpers: splitting a path into file name and folder, collapsing doubled slashes,
 * telling folders from files, deriving desktop-style attributes from mode and name, and mapping
 * native name bytes to QString and back. PathFromNative and NativePath form a lossless pair: bytes
 * that are valid UTF-8 decode as text and every other byte becomes a lone surrogate of its own. A
 * file whose name is not UTF-8 is therefore found, listed, replaced and removed under its own
 * bytes, never confused with the twin Qt would name with U+FFFD. Texts that no name can produce
 * make NativePath throw, while the lookup helpers treat them as missing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QUrl>

#include "platform/Failure.h"
#include "platform/Paths.h"
#include "support/OtherUser.h"
#include "support/TestEnvironment.h"

namespace larkspan {
namespace {

// One path with the file name and folder the split must give; the folder keeps its trailing slash,
// so folder plus name rebuilds the path in every case.
struct PathCase {
    const char* name;
    const char* path;
    const char* fileName;
    const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PathPieces : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPieces, FileNameAndFolder) {
    const PathCase c = GetParam();
    EXPECT_EQ(ExtractFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.fileName));
    EXPECT_EQ(ExtractFolder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder));
}

// Only a forward slash splits: the file name is what follows the last one, and a path without any
// has an empty folder.
INSTANTIATE_TEST_SUITE_P(Paths, PathPieces,
                         ::testing::Values(PathCase{"FileInAFolder", "/docs/a.odt", "a.odt",
                                                    "/docs/"},
                                           PathCase{"NameAlone", "a.odt", "a.odt", ""},
                                           PathCase{"FolderAlone", "/docs/", "", "/docs/"},
                                           PathCase{"Empty", "", "", ""},
                                           // A backslash is an ordinary character here.
                                           PathCase{"BackslashesAreCharacters", "C:\\docs\\a.odt",
                                                    "C:\\docs\\a.odt", ""},
                                           PathCase{"Root", "/", "", "/"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each "//" met while reading left to right becomes "/", and the result is not scanned again:
// "///" gives "/" from its first pair and keeps the third slash, so "//"; "////" holds two pairs,
// so "//".
TEST(NormalizeBackslashes, CollapsesPairsInOnePass) {
    const std::vector<std::pair<QString, QString>> cases{
        {"/docs//a.odt", "/docs/a.odt"},
        {"/out///a", "/out//a"},                      // three become two
        {"////server/share//x", "//server/share/x"},  // four become two
        {"//docs", "/docs"},                          // no network-path rule here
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
    // A symbolic link to the temporary folder itself, made on the folder's encoded bytes.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(),
                        QFile::encodeName(dir.filePath("link")).constData()),
              0);

    EXPECT_TRUE(IsFolder(dir.path()));
    EXPECT_TRUE(IsFolder(QStringLiteral("/")));
    // IsFolder follows the link, so a link to a folder counts as a folder.
    EXPECT_TRUE(IsFolder(dir.filePath("link")));
    EXPECT_FALSE(IsFolder(file));
    EXPECT_FALSE(IsFolder(dir.filePath("missing")));
    // An empty path answers false rather than failing.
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
    // The read-only bit is masked out here because it follows the file's mode; the test below
    // checks it on its own.
    EXPECT_EQ(FileAttributes(dir.filePath("plain.odt")) & ~kReadOnly, kArchive);
    EXPECT_EQ(FileAttributes(dir.filePath(".hidden.odt")) & ~kReadOnly, kArchive | kHidden);
    // A name starting with a dot is hidden, and a hidden folder is also marked system; a trailing
    // slash gives the same attributes.
    EXPECT_EQ(FileAttributes(dir.filePath(".cache")) & ~kReadOnly, kDirectory | kHidden | kSystem);
    EXPECT_EQ(FileAttributes(dir.filePath(".cache/")) & ~kReadOnly, kDirectory | kHidden | kSystem);
    EXPECT_EQ(FileAttributes(dir.filePath("visible")) & ~kReadOnly, kDirectory);
    // A symbolic link to a folder is read as that folder and adds kAlias; its dot name makes it
    // hidden and system like any dot folder.
    EXPECT_EQ(FileAttributes(dir.filePath(".junction")) & ~kReadOnly,
              kDirectory | kHidden | kSystem | kAlias);
    // A missing path throws a Failure with kPathNotFound instead of answering zero; the FAIL line
    // is reached only if nothing is thrown.
    try {
        FileAttributes(dir.filePath("missing"));
        FAIL() << "a missing path has no attributes";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::kPathNotFound);
    }
}

// Read-only is the file's own mode, as file servers show it to the desktop, not
// whether the one who asks may write: the same for its owner, root and a stranger.
TEST(FileSystemHelpers, ReadOnlyComesFromTheOwnersWriteBitWhoeverAsks) {
    struct Case {
        const char* name;
        bool folder;
        mode_t mode;
        bool readOnly;
    };
    const std::vector<Case> cases{
        {"writable file", false, 0644, false},
        {"file without any write bit", false, 0444, true},
        {"file only its group may write", false, 0464, true},
        {"file only its owner may write", false, 0200, false},
        {"writable folder", true, 0755, false},
        {"folder without any write bit", true, 0555, true},
    };
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    for (const Case& c : cases) {
        const QByteArray path = QFile::encodeName(dir.filePath(c.name));
        if (c.folder)
            ASSERT_EQ(::mkdir(path.constData(), c.mode), 0);
        else
            test::writeFile(dir.filePath(c.name));
        // chmod comes after creating because mkdir's mode is cut by the umask and the file is
        // written without any mode; each case needs its exact bits.
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
    }
    // Only the read-only bit is looked at: 0464 counts as read-only since only the owner's write
    // bit, 0200, matters, and that bit alone is enough to be writable.
    const auto readOnlyOf = [&](const Case& c) {
        return (FileAttributes(dir.filePath(c.name)) & Attribute::kReadOnly) != 0;
    };
    for (const Case& c : cases) EXPECT_EQ(readOnlyOf(c), c.readOnly) << c.name;
    // The checks as the current user have run already; only the stranger's pass needs root to
    // switch user.
    if (!test::ActingAsOtherUser::canActAsOtherUser()) GTEST_SKIP() << "a stranger needs root";
    // While this object lives the lookups run as another user, who has no write bit on any entry;
    // the answers must still be the same.
    test::ActingAsOtherUser stranger;
    for (const Case& c : cases) EXPECT_EQ(readOnlyOf(c), c.readOnly) << "as a stranger: " << c.name;
}

// Native name bytes and the text they must decode to, matched one-to-one in both directions.
struct NativeCase {
    const char* name;
    QByteArray bytes;
    QString decoded;
};

class NativeNames : public ::testing::TestWithParam<NativeCase> {};

// Each name decodes to its own text and comes back byte for byte: two files whose
// names read alike once decoded are never taken for one another.
TEST_P(NativeNames, DecodeLosslesslyAndComeBackByteForByte) {
    const NativeCase& c = GetParam();
    EXPECT_EQ(PathFromNative(c.bytes), c.decoded);
    EXPECT_EQ(NativePath(c.decoded), c.bytes);
}

// A byte outside any valid UTF-8 sequence becomes U+DC00 plus that byte, 0xFF giving U+DCFF, while
// a real U+FFFD written in UTF-8 stays U+FFFD, so the two never meet. Overlong forms, encoded
// surrogates, code points past the last one and sequences cut short are taken byte by byte the
// same way. A byte-order mark is kept as U+FEFF.
INSTANTIATE_TEST_SUITE_P(
    Paths, NativeNames,
    ::testing::Values(
        NativeCase{"Ascii", "/docs/a b.odt", u"/docs/a b.odt"_qs},
        NativeCase{"Utf8", "/d\xc3\xa9j\xc3\xa0/\xe4\xbb\xa3\xf0\x9f\x98\x80.odt",
                   u"/déjà/代😀.odt"_qs},
        NativeCase{"Latin1", "R\xe9sum\xe9.sxw", u"R\xdce9sum\xdce9.sxw"_qs},
        NativeCase{"TwoStrayBytes", "\xff\xfe.odt", u"\xdcff\xdcfe.odt"_qs},
        NativeCase{"RealReplacementCharacters", "\xef\xbf\xbd\xef\xbf\xbd.odt",
                   u"\xfffd\xfffd.odt"_qs},
        NativeCase{"LeadingByteOrderMark",
                   "\xef\xbb\xbf"
                   "a.odt",
                   u"\xfeff"
                   "a.odt"_qs},
        NativeCase{"ByteOrderMarkAfterAStrayByte", "\xff\xef\xbb\xbf", u"\xdcff\xfeff"_qs},
        NativeCase{"CutSequenceAtTheEnd", "a\xc3", u"a\xdcc3"_qs},
        NativeCase{"CutSequenceBeforeAscii",
                   "\xe4\xbb"
                   "a",
                   u"\xdce4\xdcbb"
                   u"a"_qs},
        NativeCase{"OverlongSlash", "\xc0\xaf", u"\xdcc0\xdcaf"_qs},
        NativeCase{"EncodedSurrogate", "\xed\xa0\x80", u"\xdced\xdca0\xdc80"_qs},
        NativeCase{"BeyondTheLastCodePoint", "\xf4\x90\x80\x80", u"\xdcf4\xdc90\xdc80\xdc80"_qs}),
    [](const auto& info) { return std::string(info.param.name); });

// No byte string decodes to these: U+D800 and U+DFFF fall outside the U+DC00-plus-byte form for
// bytes 0x80 and up, and U+DC41 would mean byte 0x41, which decodes as a plain letter. NativePath
// throws kBadFileName rather than name some other file, and IsFilePresent answers false without
// throwing.
TEST(NativeNames, TextsNoFileNameCanCarryFailInsteadOfNamingAnotherFile) {
    for (const QString& text : {u"a\xd800-b"_qs, u"\xdc41"_qs, u"x\xdfff"_qs}) {
        try {
            NativePath(text);
            ADD_FAILURE() << "no failure for " << text.toStdString();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), FailureNumber::kBadFileName);
        }
        EXPECT_FALSE(IsFilePresent(text));
    }
}

// The URL carries the native bytes, each byte that needs escaping percent-encoded on its own: é
// written in UTF-8 gives %C3%A9, while the stray byte 0xE9 gives %E9. PathFromFileUrl must give
// back the very same text, stray bytes included.
TEST(FileUrl, PercentEncodesTheNativeBytesOneByOne) {
    const std::vector<std::pair<QString, QString>> cases{
        {u"/docs/a b#1%.odt"_qs, u"file:///docs/a%20b%231%25.odt"_qs},
        {u"/d\xe9j\xe0/\x4ee3.odt"_qs, u"file:///d%C3%A9j%C3%A0/%E4%BB%A3.odt"_qs},
        {PathFromNative("/R\xe9sum\xe9.sxw"), u"file:///R%E9sum%E9.sxw"_qs},
        {PathFromNative("/\xff\xfe.odt"), u"file:///%FF%FE.odt"_qs},
    };
    for (const auto& [path, url] : cases) {
        EXPECT_EQ(FileUrl(path), url);
        EXPECT_EQ(PathFromFileUrl(QUrl(url)), path) << url.toStdString();
    }
}

TEST(FileSystemHelpers, NamesThatAreNotUtf8AreFoundUnderTheirOwnBytes) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const QByteArray& name : {QByteArray("\xff\xfe.odt"), QByteArray("caf\xe9")}) {
        // The path is decoded from the raw bytes before the folder exists, so the lookups after
        // mkdir can find it only by those bytes.
        const QString path = PathFromNative(folder + '/' + name);
        EXPECT_FALSE(PathExists(path));
        ASSERT_EQ(::mkdir((folder + '/' + name).constData(), 0755), 0);
        EXPECT_TRUE(PathExists(path));
        EXPECT_TRUE(IsFolder(path));
        EXPECT_TRUE(IsFilePresent(path));
    }
    // A file whose decoded name reads like the other's is not it.
    EXPECT_FALSE(PathExists(dir.filePath(u"\xfffd\xfffd.odt"_qs)));
}

// Beside a file named in Latin-1 lies the file Qt would take it for (its name
// with U+FFFD): every helper must read, list, replace and remove the first alone.
TEST(FileSystemHelpers, ReadListReplaceAndRemoveByTheNamesOwnBytes) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString latin1 = PathFromNative(folder + "/R\xe9sum\xe9.odt");
    const QString twin = dir.filePath(u"R\xfffdsum\xfffd.odt"_qs);
    test::writeFile(twin, "the twin, longer");
    // Writes through the raw open call on NativePath's bytes so Qt's name encoding takes no part;
    // O_TRUNC makes each call a full rewrite.
    const auto writeNative = [](const QString& path, const QByteArray& bytes) {
        const int fd = ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
        ::close(fd);
    };
    writeNative(latin1, "latin1");
    // UTIME_OMIT keeps the access time; the second entry sets the modification time to 1000000000
    // seconds with zero nanoseconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, NativePath(latin1).constData(), times, 0), 0);

    EXPECT_EQ(ReadFileBytes(latin1, 100), "latin1");
    // The second argument bounds the bytes read: 3 gives the first three.
    EXPECT_EQ(ReadFileBytes(latin1, 3), "lat");
    EXPECT_TRUE(IsRegularFile(latin1));
    EXPECT_EQ(FileSize(latin1), 6);
    EXPECT_EQ(ModificationTime(latin1), QDateTime::fromSecsSinceEpoch(1000000000));
    // Both entries are listed, each under its own decoded name; sorting fixes their order for the
    // comparison.
    QStringList names = ListFolder(dir.path());
    names.sort();
    EXPECT_EQ(names, QStringList({ExtractFileName(latin1), ExtractFileName(twin)}));

    // An empty text means the file can be replaced.
    EXPECT_EQ(ReplaceableFileProblem(latin1), QString());
    EXPECT_EQ(ReplaceFile(latin1, "replaced"), QString());
    EXPECT_EQ(ReadFileBytes(latin1, 100), "replaced");
    // The twin, written first and with longer text, is untouched by the replace.
    EXPECT_EQ(ReadFileBytes(twin, 100), "the twin, longer");
    EXPECT_TRUE(RemoveFile(latin1));
    // Removing the Latin-1 file leaves the twin alone in the folder.
    EXPECT_EQ(ListFolder(dir.path()), QStringList{ExtractFileName(twin)});
}

TEST(FileSystemHelpers, MissingFilesFoldersAndUnnamableTextsAnswerAsMissing) {
    QTemporaryDir dir;
    // A missing file, a text no name can carry and an empty path all answer as missing, without
    // throwing.
    for (const QString& path : {dir.filePath("missing"), u"a\xd800-b"_qs, QString()}) {
        QString error;
        // Reading gives nothing and fills the error text.
        EXPECT_FALSE(ReadFileBytes(path, 10, &error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(IsRegularFile(path));
        EXPECT_EQ(FileSize(path), -1);
        EXPECT_FALSE(ModificationTime(path).isValid());
        EXPECT_TRUE(ListFolder(path).isEmpty());
    }
    // A folder is no regular file.
    EXPECT_FALSE(IsRegularFile(dir.path()));
    // A missing parent folder is reported as a problem both when asked beforehand and on
    // replacing.
    EXPECT_FALSE(ReplaceFile(dir.filePath("no/such/r.json"), "x").isEmpty());
    EXPECT_FALSE(ReplaceableFileProblem(dir.filePath("no/such/r.json")).isEmpty());
}

TEST(FileSystemHelpers, DesktopFolderEndsInOneSeparator) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME is given with a trailing slash, so the result shows the helper joins the parts with one
    // separator.
    qputenv("HOME", QFile::encodeName(home.path() + "/"));
    // Points the per-user config folder into the temporary home, so the user's own settings take
    // no part.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    const QString desktop = GetDesktopFolder();
    // Restored before the check, so a failing expectation still leaves the environment as it was
    // for later tests.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(desktop, home.path() + QStringLiteral("/Desktop/"));
}

}  // namespace
}  // namespace larkspan
