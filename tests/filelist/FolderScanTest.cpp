/*
 * Tests the folder scan and file listing that feed the file list. GetSubDirectories2016 grows a
 * list of folders, each ending in its separator, breadth first. ListFolderFiles returns a folder's
 * matching files behind an empty first entry, and NameHasBadChars and FileExistsOnDisk are the
 * filters around them. Trees are built in a temporary fixture and compared as paths relative to
 * its root. A SubFolderLister can replace ListSubFolders, so failingAt and similar wrappers can
 * make one folder vanish, be refused or throw at the moment it is listed, while FakeDialogs shows
 * whether anything reached the user.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QSet>
#include <QTimer>

#include "TreeFixture.h"
#include "filelist/FolderIntake.h"
#include "filelist/FolderScan.h"
#include "platform/Failure.h"
#include "platform/Paths.h"
#include "support/FakeDialogs.h"
#include "support/OtherUser.h"

namespace larkspan {
namespace {

using test::Tree;

// The scan of a tree's root, as paths relative to the root.
QStringList scan(const Tree& tree, test::FakeDialogs& dialogs,
                 const SubFolderLister& lister = ListSubFolders) {
    // The start goes in with its trailing separator, the form every listed folder takes;
    // relative() turns it into "".
    QStringList folders{tree.root() + u'/'};
    // The scan appends to folders in place, so the start stays at the front.
    GetSubDirectories2016(dialogs, folders, true, lister);
    return tree.relative(folders);
}

TEST(GetSubDirectories2016, BreadthFirstInNameOrderEachWithItsSeparator) {
    Tree tree;
    tree.folders({"B", "A/C", "a2/D"});
    test::FakeDialogs dialogs;
    // The top-level folders come first, then their children. Name order ignores case, giving A,
    // a2, B, and the children follow their parents' order, so A/C comes before a2/D.
    EXPECT_EQ(scan(tree, dialogs), (QStringList{"", "A/", "a2/", "B/", "A/C/", "a2/D/"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(GetSubDirectories2016, AFolderWithoutSubFoldersLeavesTheListAsItWas) {
    Tree tree;
    tree.files({"only.odt"});
    test::FakeDialogs dialogs;
    // Files do not count, so the start is the only entry.
    EXPECT_EQ(scan(tree, dialogs), QStringList{""});
}

TEST(GetSubDirectories2016, DotFoldersAreSkippedBelowTheStartButAStartIsKept) {
    Tree tree;
    tree.folders({".git/objects", "A/.cache/x", "A/B", ".start/inner"});
    test::FakeDialogs dialogs;
    // .git, A/.cache and .start are all left out together with everything below them.
    EXPECT_EQ(scan(tree, dialogs), (QStringList{"", "A/", "A/B/"}));

    // A dot-folder given as the start stays in the list but is not entered.
    QStringList folders{tree.path(".start/")};
    GetSubDirectories2016(dialogs, folders);
    EXPECT_EQ(tree.relative(folders), QStringList{".start/"});
}

TEST(GetSubDirectories2016, NamesWithRefusedCharactersAreNeitherListedNorEntered) {
    Tree tree;
    const QString unicode = QString::fromUtf8("Ünï cødé 文件 😀 #%");
    // Each refused name except c1end has a child, x, which must not be reached either. QChar(1) is
    // a control code, 0x7f is DEL, and 0x85 and 0x9f lie in the C1 range. The non-breaking space
    // 0xa0 and the non-ASCII name are accepted, and the non-ASCII name is also entered.
    tree.folders({"ask?/x", "ctl" + QString(QChar(1)) + "/x", "del" + QString(QChar(0x7f)) + "/x",
                  "c1" + QString(QChar(0x85)) + "/x", "c1end" + QString(QChar(0x9f)),
                  unicode + "/inner", "nbsp" + QString(QChar(0xa0))});
    test::FakeDialogs dialogs;
    EXPECT_EQ(scan(tree, dialogs), (QStringList{"", "nbsp" + QString(QChar(0xa0)) + "/",
                                                unicode + "/", unicode + "/inner/"}));
}

TEST(GetSubDirectories2016, AFolderWhosePathReaches260IsListedButNotEntered) {
    Tree tree;
    // Three 100-character names plus the temporary root give a path of at least 260 characters
    // with its separator; the assertion below makes sure of this before the test relies on it.
    const QString deep = QString(100, u'a') + u'/' + QString(100, u'b') + u'/' + QString(100, u'c');
    tree.folders({deep + "/below"});
    ASSERT_GE(tree.path(deep + "/").size(), 260);
    test::FakeDialogs dialogs;
    const QStringList result = scan(tree, dialogs);
    // The deep folder is the deepest entry, so it comes last in breadth-first order, and below/ is
    // missing because the deep folder is not entered.
    EXPECT_EQ(result.last(), deep + "/");
    EXPECT_FALSE(result.contains(deep + "/below/"));
}

// A shared tree read by someone who may not write it: its dot-folders and
// dot-files stay out, as in the user's own tree.
TEST(FolderScan, AnotherUsersTreeGivesNoDotFoldersAndNoDotFiles) {
    // Acting as another user needs the identity switch that only root can make, so the test is
    // skipped otherwise.
    if (!test::ActingAsOtherUser::canActAsOtherUser()) GTEST_SKIP() << "a stranger needs root";
    Tree tree;
    // The chmod below opens the root to others with mode 0755, so the stranger can read and enter
    // it.
    tree.files({"a.odt", ".profile", ".git/config.odt", "A/.cache/x.odt", "A/b.odt"});
    ::chmod(QFile::encodeName(tree.root()).constData(), 0755);
    test::FakeDialogs dialogs;
    QStringList folders{tree.root() + u'/'};
    QStringList files;
    {
        // The stranger's identity lasts only for this block, which covers both the scan and the
        // listing of files.
        test::ActingAsOtherUser stranger;
        GetSubDirectories2016(dialogs, folders);
        for (const QString& folder : folders) files += FolderFilesToTake(folder, {"*.*"});
    }
    EXPECT_EQ(tree.relative(folders), (QStringList{"", "A/"}));
    EXPECT_EQ(tree.relative(files), (QStringList{"a.odt", "A/b.odt"}));
}

TEST(GetSubDirectories2016, AFolderReachedByAShortLinkAndByALongPathIsListedOnce) {
    Tree tree;
    const QString deep = QString(100, u'a') + u'/' + QString(100, u'b') + u'/' + QString(100, u'c');
    tree.folders({deep + "/below"});
    // In breadth-first order the link is met at the first level, while the long path is only
    // reached at the third. The folder therefore keeps its short name, and its children are
    // entered through it.
    ASSERT_TRUE(tree.link(tree.path(deep), "short"));
    test::FakeDialogs dialogs;
    const QStringList result = scan(tree, dialogs);
    EXPECT_TRUE(result.contains("short/below/"));
    EXPECT_FALSE(result.contains(deep + "/"));
}

// Lists like the file system, but lets one folder fail in a chosen way.
SubFolderLister failingAt(const QString& folder, std::function<void()> failure) {
    // The failure runs before the real listing, and only for an exact match with folder, including
    // its trailing separator. If the failure throws, ListSubFolders is never reached for that
    // folder.
    return
        [folder, failure](const QString& listed, const std::function<void(const QString&)>& each) {
            if (listed == folder) failure();
            ListSubFolders(listed, each);
        };
}

TEST(GetSubDirectories2016, UnreadableFoldersLeaveTheResultAndSiblingsAreStillCovered) {
    struct Case {
        const char* name;
        std::function<void(const Tree&)> failure;
        QStringList expected;
    };
    // B is dropped, and its child B1 is never seen.
    const QStringList withoutB{"", "A/", "C/", "A/A1/", "C/C1/"};
    const std::vector<Case> cases{
        // Gone between the look at its attributes and the listing: a real "not found".
        {"vanished", [](const Tree& t) { QDir(t.path("B")).removeRecursively(); }, withoutB},
        {"permission denied",
         [](const Tree&) { throw Failure(FailureNumber::kPermissionDenied, "Permission denied"); },
         withoutB},
        // Any other failure ends the folder, which keeps its place.
        {"other failure",
         [](const Tree&) { throw Failure(75, "Path/File access error"); },
         {"", "A/", "B/", "C/", "A/A1/", "C/C1/"}},
    };
    // Each case gets a new tree, because the vanished case deletes B.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.folders({"A/A1", "B/B1", "C/C1"});
        test::FakeDialogs dialogs;
        // The failure captures this iteration's tree by reference, so it acts on the tree being
        // scanned.
        EXPECT_EQ(scan(tree, dialogs, failingAt(tree.path("B/"), [&] { c.failure(tree); })),
                  c.expected);
        // None of these failures reaches the user as a message.
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST(GetSubDirectories2016, AFolderReplacedByAFileIsDroppedAsNotFound) {
    Tree tree;
    tree.folders({"A/A1", "B/B1", "C"});
    test::FakeDialogs dialogs;
    // B is deleted and a plain file takes its name, so when B is listed it is no longer a folder.
    const auto replaceB = [&] {
        QDir(tree.path("B")).removeRecursively();
        tree.files({"B"});
    };
    EXPECT_EQ(scan(tree, dialogs, failingAt(tree.path("B/"), replaceB)),
              (QStringList{"", "A/", "C/", "A/A1/"}));
}

TEST(GetSubDirectories2016, AFolderGoneWhileMergedIsReportedUnderTheScansIdentity) {
    Tree tree;
    tree.folders({"A"});
    test::FakeDialogs dialogs;
    // Listing A is the last look before the merge; its yield is the next one.
    const auto goneAtTheMerge = [&](const QString& folder,
                                    const std::function<void(const QString&)>& each) {
        ListSubFolders(folder, each);
        // The zero-delay timer fires only when the scan next lets events run, so A still exists
        // while it is listed and is gone by the time its result is taken in.
        if (folder == tree.path("A/"))
            QTimer::singleShot(0, [&] { QDir(tree.path("A")).removeRecursively(); });
    };
    EXPECT_EQ(scan(tree, dialogs, goneAtTheMerge), QStringList{""});
    // Unlike the failures above, this one produces exactly one error report.
    ASSERT_EQ(dialogs.errorReports().size(), 1u);
    EXPECT_TRUE(dialogs.errorReports()[0].prompt.contains(
        "in Vantrel2021/08/31.AddFolder.GetSubDirectories2016 at line 102"));
}

TEST(GetSubDirectories2016, LinksBackUpTheTreeNeitherLoopNorRepeatAFolder) {
    Tree tree;
    tree.folders({"A/deep", "B", "outside"});
    // The links are: A/deep/up to the root, A/toB to B, and both B/out1 and B/out2 to outside.
    ASSERT_TRUE(tree.link(tree.root(), "A/deep/up"));
    ASSERT_TRUE(tree.link(tree.path("B"), "A/toB"));
    ASSERT_TRUE(tree.link(tree.path("outside"), "B/out1"));
    ASSERT_TRUE(tree.link(tree.path("outside"), "B/out2"));
    test::FakeDialogs dialogs;
    QStringList folders{tree.path("A/")};
    GetSubDirectories2016(dialogs, folders);
    // Through A the link to B enters B, B's two links to one folder give it once, and
    // the way back up enters the tree's root once, whose A, B and outside were seen.
    EXPECT_EQ(tree.relative(folders),
              (QStringList{"A/", "A/deep/", "A/toB/", "A/deep/up/", "A/toB/out1/"}));
}

// Old archives hold Latin-1 names; a name that reads like another once decoded is
// still its own file.
TEST(FolderScan, NamesThatAreNotUtf8AreListedAndEnteredUnderTheirOwnBytes) {
    Tree tree;
    // Four files whose names are not valid UTF-8 or read like others once decoded, one of them
    // inside such a folder; nativeFile returns the path the scan should give back.
    const QStringList files{tree.nativeFile("R\xe9sum\xe9.sxw"), tree.nativeFile("\xff\xfe.odt"),
                            tree.nativeFile("\xef\xbf\xbd\xef\xbf\xbd.odt"),
                            tree.nativeFile("caf\xe9/menu.odt")};
    test::FakeDialogs dialogs;
    QStringList folders{tree.root() + u'/'};
    GetSubDirectories2016(dialogs, folders);
    ASSERT_EQ(folders.size(), 2);
    // Turned back into bytes, the listed folder must equal the folder's bytes on disk exactly.
    EXPECT_EQ(NativePath(folders[1]), QFile::encodeName(tree.root()) + "/caf\xe9/");

    QStringList listed;
    for (const QString& folder : folders)
        for (const QString& name : ListFolderFiles(folder, "*.*").mid(1)) listed << folder + name;
    // Compared as sets, because only which files appear matters here, not their order.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
              QSet<QString>(files.begin(), files.end()));
    for (const QString& file : listed)
        EXPECT_TRUE(FileExistsOnDisk(file)) << NativePath(file).toStdString();
}

// The order of a file manager: numbers by value, accents beside their letters,
// letter case ignored; also in a session without a language.
TEST(FolderScan, FilesAndFoldersComeInNaturalOrder) {
    const QStringList natural{"a.odt",     "Äpfel.odt", "b.odt",
                              "doc-2.odt", "Doc-3.odt", "doc-10.odt"};
    // The same order is required under the C locale and under German.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // A default-constructed QLocale is the current default; it is kept here to be restored
        // later.
        const QLocale before;
        QLocale::setDefault(locale);
        Tree tree;
        tree.files({"doc-10.odt", "b.odt", "Doc-3.odt", "Äpfel.odt", "doc-2.odt", "a.odt"});
        tree.folders({"v10", "v9", "V1"});
        test::FakeDialogs dialogs;
        const QStringList files = ListFolderFiles(tree.root(), "*.odt");
        const QStringList folders = scan(tree, dialogs);
        // Restored before the checks, so the tests that follow run under the locale they started
        // with.
        QLocale::setDefault(before);
        EXPECT_EQ(files.mid(1), natural);
        // "v9" comes before "v10" by numeric value, and "V1" comes first whatever its case.
        EXPECT_EQ(folders, (QStringList{"", "V1/", "v9/", "v10/"}));
    }
}

TEST(ListFolderFiles, EmptyFolderGivesOnlyTheUnusedFirstPlace) {
    Tree tree;
    tree.folders({"sub"});
    // The subfolder is not a file, so only the empty first place remains.
    EXPECT_EQ(ListFolderFiles(tree.root(), "*.*"), QStringList{QString()});
}

TEST(ListFolderFiles, ManyFilesFillPlacesOneToCountExactly) {
    Tree tree;
    QStringList names;
    // The names run from f001 to f130, zero-padded to three digits, so name order matches number
    // order; other.txt is not matched by *.odt.
    for (int i = 1; i <= 130; ++i) names << QString("f%1.odt").arg(i, 3, 10, QChar('0'));
    tree.files(names);
    tree.files({"other.txt"});
    const QStringList listed = ListFolderFiles(tree.root() + "/", "*.odt");
    // 130 matches plus the empty place at index 0.
    ASSERT_EQ(listed.size(), 131);
    EXPECT_EQ(listed[0], QString());
    EXPECT_EQ(listed.mid(1), names);
}

TEST(ListFolderFiles, PatternsMatchLikeTheDesktopTheUsersComeFrom) {
    Tree tree;
    tree.files({"REPORT.ODT", "a.odt", "b.odtx", "c.txt", "README", ".hidden.odt", "x.y.Odt"});
    tree.folders({"folder.odt"});
    ASSERT_TRUE(tree.link(tree.path("missing.odt"), "dead.odt"));
    ASSERT_TRUE(tree.link(tree.path("a.odt"), "alias.odt"));
    struct Case {
        QString pattern;
        QStringList expected;
    };
    // *.odt ignores case and includes the dot-file and the link to a file, but leaves out b.odtx,
    // the folder folder.odt and the dangling dead.odt. *.* also matches README, which has no dot,
    // and ?.odt matches exactly one character before the extension.
    const std::vector<Case> cases{
        {"*.odt", {".hidden.odt", "a.odt", "alias.odt", "REPORT.ODT", "x.y.Odt"}},
        {"*.*",
         {".hidden.odt", "a.odt", "alias.odt", "b.odtx", "c.txt", "README", "REPORT.ODT",
          "x.y.Odt"}},
        {"*.TXT", {"c.txt"}},
        {"?.odt", {"a.odt"}},
        {"*.doc", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(ListFolderFiles(tree.root(), c.pattern).mid(1), c.expected);
    }
}

TEST(ListFolderFiles, AFolderThatCannotBeListedFails) {
    Tree tree;
    try {
        ListFolderFiles(tree.path("gone"), "*.*");
        // Getting here means no Failure was thrown.
        FAIL() << "listing a missing folder succeeded";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), FailureNumber::kPathNotFound);
    }
}

TEST(NameHasBadChars, RefusesControlCodesTheC1RangeAndTheQuestionMarkOnly) {
    // The boundaries checked are 31 refused, 32 and 126 accepted, 127 through 0x9f refused, and
    // 0xa0 accepted; a tab counts as a control code.
    const std::vector<std::pair<QString, bool>> cases{
        {"", false},
        {"plain name.odt", false},
        {"a?b", true},
        {"tab\there", true},
        {QString(QChar(31)), true},
        {QString(QChar(32)), false},
        {QString(QChar(126)), false},
        {QString(QChar(127)), true},
        {QString(QChar(0x80)), true},
        {QString(QChar(0x9f)), true},
        {QString(QChar(0xa0)), false},
        {QString::fromUtf8("文件 😀 Ünï"), false},
    };
    for (const auto& [name, bad] : cases)
        EXPECT_EQ(NameHasBadChars(name), bad) << name.toStdString();
}

TEST(FileExistsOnDisk, OnlyExistingFilesAndLinksToThem) {
    Tree tree;
    tree.files({"file.odt"});
    tree.folders({"folder"});
    ASSERT_TRUE(tree.link(tree.path("file.odt"), "toFile"));
    ASSERT_TRUE(tree.link(tree.path("folder"), "toFolder"));
    ASSERT_TRUE(tree.link(tree.path("none"), "dangling"));
    // A link to a file counts, while links to folders, dangling links, folders, missing paths and
    // the empty path do not.
    const std::vector<std::pair<QString, bool>> cases{
        {tree.path("file.odt"), true},
        {tree.path("toFile"), true},
        {tree.path("folder"), false},
        {tree.path("toFolder"), false},
        {tree.path("dangling"), false},
        {tree.path("none"), false},
        {QString(), false},
    };
    for (const auto& [path, exists] : cases)
        EXPECT_EQ(FileExistsOnDisk(path), exists) << path.toStdString();
}

}  // namespace
}  // namespace larkspan
