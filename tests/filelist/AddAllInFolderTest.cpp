/*
 * Drives Form1's add-all-in-folder button through a harness whose dialogs reply from queued
 * answers and record every request. Each test builds a temporary tree, answers the extension
 * prompt and the folder picker, and checks which files end up in the list and in what order. It
 * also checks the prompts shown, the settings stored, how cancelling either question ends the run,
 * and that queued events still run while the tree is scanned.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "TreeFixture.h"
#include "app/Form1Harness.h"
#include "filelist/FileList.h"
#include "platform/ApplicationTitle.h"

namespace larkspan {
namespace {

using test::entries;
using test::Tree;

// Answers the extension prompt and the folder picker, then clicks the button.
void addAll(test::Form1Harness& h, const QString& extension, const QString& folder) {
    // The answers must be queued before the click, because the click runs the extension prompt and
    // then the folder picker, each taking the next queued answer.
    h.dialogs.inputAnswers.push_back(extension);
    h.dialogs.folderAnswers.push_back(folder);
    QTest::mouseClick(h.form->PushButton6, Qt::LeftButton);
}

TEST(AddAllInFolder, AddsOnlyMatchingFilesThatAreNotLocksAndStoresBothAnswers) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    Tree tree;
    // "~lock.odt" has the right extension but a leading tilde, and "notes.txt" has the wrong one.
    // Only report.odt may be listed.
    tree.files({"report.odt", "~lock.odt", "notes.txt"});
    addAll(h, "odt", tree.root());

    EXPECT_EQ(tree.relative(entries(form)), QStringList{"report.odt"});
    ASSERT_EQ(h.dialogs.inputs.size(), 1u);
    EXPECT_EQ(
        h.dialogs.inputs[0].prompt,
        "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all "
        "doc files, etc.)");
    EXPECT_EQ(h.dialogs.inputs[0].title, applicationTitle());
    EXPECT_EQ(h.dialogs.inputs[0].defaultText, "odt");
    ASSERT_EQ(h.dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(h.dialogs.folderRequests[0].title, "Please select folder:");
    // On a first run no LastFolder is stored yet, so the picker starts from an empty folder.
    EXPECT_EQ(h.dialogs.folderRequests[0].initialFolder, "");
    EXPECT_EQ(h.settings.value("Extension"), "odt");
    EXPECT_EQ(h.settings.value("LastFolder"), tree.root());
    // The pointer must be back to the default once the scan ends.
    EXPECT_EQ(form.mousePointer(), PointerShape::kDefault);
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST(AddAllInFolder, StarAddsEveryFileFolderByFolderBreadthFirstWithoutDotFiles) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    Tree tree;
    // Files in the root come first, then those of A and B, then those of A/C. The "~$" file,
    // ".profile" and everything under ".git" and "A/.cache" are left out.
    tree.files({"top.txt", ".profile", "~$draft.odt", "A/a.odt", "A/C/c.ODT", "B/b.bin",
                ".git/config.odt", "A/.cache/x.odt"});
    // A dot-name that is a link is hidden but not exactly hidden + archive.
    ASSERT_TRUE(tree.link(tree.path("top.txt"), ".alias"));
    addAll(h, "*", tree.root());

    EXPECT_EQ(tree.relative(entries(form)),
              (QStringList{".alias", "top.txt", "A/a.odt", "B/b.bin", "A/C/c.ODT"}));

    // The next click offers what was typed and picked last; a second run doubles.
    addAll(h, "ODT", tree.root());
    // The second prompt offers the extension stored by the first run.
    EXPECT_EQ(h.dialogs.inputs[1].defaultText, "*");
    EXPECT_EQ(h.dialogs.folderRequests[1].initialFolder, tree.root());
    // Earlier entries stay in the list. mid(5) skips the five added by "*", and "ODT" matches both
    // a.odt and c.ODT regardless of case.
    EXPECT_EQ(tree.relative(entries(form)).mid(5), (QStringList{"A/a.odt", "A/C/c.ODT"}));
    addAll(h, "ODT", tree.root());
    // After the third run, the first 5 + 2 entries are skipped.
    EXPECT_EQ(tree.relative(entries(form)).mid(7), (QStringList{"A/a.odt", "A/C/c.ODT"}));
    EXPECT_TRUE(h.dialogs.messages.empty());
}

// nativeFile creates files whose names are raw bytes and returns the path the list is expected to
// show for each one.
TEST(AddAllInFolder, NamesThatAreNotUtf8AreAddedUnderTheirOwnBytes) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    Tree tree;
    const QString latin1 = tree.nativeFile("R\xe9sum\xe9.odt");
    const QString stray = tree.nativeFile("\xff\xfe.odt");
    const QString lookalike = tree.nativeFile("\xef\xbf\xbd\xef\xbf\xbd.odt");
    const QString deeper = tree.nativeFile("caf\xe9/menu.odt");
    addAll(h, "odt", tree.root());

    const QStringList added = entries(form);
    // Comparing as a set ignores the scan order. The size check catches an entry that was added
    // twice.
    EXPECT_EQ(QSet<QString>(added.begin(), added.end()),
              (QSet<QString>{latin1, stray, lookalike, deeper}));
    EXPECT_EQ(added.size(), 4);
    EXPECT_TRUE(h.dialogs.messages.empty());
}

// Each case uses a fresh harness, so settings start empty. An empty extension ends the run before
// the folder is asked for. An empty folder answer keeps the stored extension but stores no
// LastFolder.
TEST(AddAllInFolder, CancellingEndsAtTheQuestionThatWasCancelled) {
    struct Case {
        const char* name;
        QString extension;
        QString folder;
        bool extensionStored;
        size_t folderPrompts;
    };
    const std::vector<Case> cases{
        {"extension cancelled or cleared", "", "/never", false, 0},
        {"folder cancelled", "txt", "", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Form1Harness h;
        Form1& form = h.load();
        form.show();
        addAll(h, c.extension, c.folder);
        EXPECT_EQ(h.settings.contains("Extension"), c.extensionStored);
        if (c.extensionStored) {
            EXPECT_EQ(h.settings.value("Extension"), c.extension);
        }
        EXPECT_FALSE(h.settings.contains("LastFolder"));
        EXPECT_EQ(h.dialogs.folderRequests.size(), c.folderPrompts);
        // Neither kind of cancel adds anything to the list.
        EXPECT_EQ(ListCount(form.ListView1), 0);
        EXPECT_EQ(form.mousePointer(), PointerShape::kDefault);
    }
}

TEST(AddAllInFolder, TheWindowHandlesEventsAndShowsTheHourglassWhileTheTreeIsScanned) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    Tree tree;
    tree.files({"A/a.odt", "B/b.odt"});
    bool ranDuringIntake = false;
    bool busy = false;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Posted before the click: it can only run when the intake yields.
    QTimer::singleShot(0, &form, [&] {
        ranDuringIntake = true;
        // Captures the form's state from inside the scan. It must be busy and showing the wait
        // cursor at that point.
        busy = form.isBusy();
        shape = form.cursor().shape();
    });
    addAll(h, "odt", tree.root());
    EXPECT_TRUE(ranDuringIntake);
    EXPECT_TRUE(busy);
    EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(ListCount(form.ListView1), 2);
    EXPECT_EQ(form.mousePointer(), PointerShape::kDefault);
}

}  // namespace
}  // namespace larkspan
