/*
 * Tests Form1's add-files button (PushButton3). The checks cover the open-file request it sends,
 * how it turns the dialog's answer into list entries, and the message it shows when the selection
 * overflows. Most tests use the harness's queued answers. Two tests use QtDialogs with Qt's own
 * QFileDialog, driven from a callback that fires when the dialog opens modally. These check that
 * the dialog filters Writer files in any case and returns several picks as a folder followed by
 * names, or as full paths when the picks span several folders.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "ModalDialog.h"
#include "TreeFixture.h"
#include "app/Form1Harness.h"
#include "filelist/FileList.h"
#include "platform/ApplicationTitle.h"
#include "platform/QtDialogs.h"

namespace larkspan {
namespace {

using test::entries;
using test::Tree;

// Builds the multi-pick answer form: the folder first, then bare file names, separated by NUL
// characters.
QString nulJoined(const QStringList& parts) {
    return parts.join(QChar(u'\0'));
}

TEST(AddFilesDialog, AsksWithTheExactRequestAndAddsWhatThePickGives) {
    struct Case {
        const char* name;
        QString answer;
        QStringList expected;
    };
    // A single answer is taken verbatim, double slash included. A folder-plus-names answer is
    // joined with exactly one slash, so the root gives "/a.odt". An empty answer adds nothing.
    const std::vector<Case> cases{
        {"cancel", "", {}},
        {"one file, exactly as returned", "/docs//odd name #1.odt", {"/docs//odd name #1.odt"}},
        {"several in a folder",
         nulJoined({"/docs", "a.odt", "b.ODT", "c.txt"}),
         {"/docs/a.odt", "/docs/b.ODT", "/docs/c.txt"}},
        {"several at the root", nulJoined({"/", "a.odt", "b.odt"}), {"/a.odt", "/b.odt"}},
        {"names in any script",
         nulJoined({"/docs", QString::fromUtf8("文件 ü.odt")}),
         {QString::fromUtf8("/docs/文件 ü.odt")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Form1Harness h;
        Form1& form = h.load();
        form.show();
        h.dialogs.fileAnswers.push_back(c.answer);
        QTest::mouseClick(form.PushButton3, Qt::LeftButton);

        ASSERT_EQ(h.dialogs.fileRequests.size(), 1u);
        const OpenFileRequest& request = h.dialogs.fileRequests[0];
        EXPECT_EQ(request.fileName, "");
        // The request must carry exactly this flags value. The real-dialog test below passes the
        // same value.
        EXPECT_EQ(request.flags, 2621953);
        EXPECT_EQ(request.title, "Add File(s) - Hold Ctrl to select multiple files");
        EXPECT_EQ(request.filter,
                  "Writer Documents (*.odt;*.ott;*.sxw;*.stw)|*.odt;*.ott;*.sxw;*.stw|All Files "
                  "(*.*)|*.*");
        EXPECT_EQ(entries(form), c.expected);
        EXPECT_TRUE(h.dialogs.messages.empty());
    }
}

TEST(AddFilesDialog, PickingAFileAgainAddsItAgain) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    // Each click takes one queued answer. A file picked twice appears twice in the list.
    h.dialogs.fileAnswers = {QString("/docs/a.odt"), nulJoined({"/docs", "a.odt", "b.odt"})};
    QTest::mouseClick(form.PushButton3, Qt::LeftButton);
    QTest::mouseClick(form.PushButton3, Qt::LeftButton);
    EXPECT_EQ(entries(form), (QStringList{"/docs/a.odt", "/docs/a.odt", "/docs/b.odt"}));
}

TEST(AddFilesDialog, AnOverflowingSelectionGivesTheShortBoxAndAddsNothing) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    // An empty optional answer, unlike an empty string, makes the form show the too-many-files box
    // with style 0 and add nothing.
    h.dialogs.fileAnswers.push_back(std::nullopt);
    QTest::mouseClick(form.PushButton3, Qt::LeftButton);

    EXPECT_EQ(ListCount(form.ListView1), 0);
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].prompt,
              "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" "
              "button.");
    EXPECT_EQ(h.dialogs.messages[0].style, 0);
    EXPECT_EQ(h.dialogs.messages[0].title, applicationTitle());
}

// The names the real dialog lists in its current folder, waiting for it to read them.
QStringList shownNames(QFileDialog* dialog, int expectedCount) {
    auto* view = dialog->findChild<QListView*>("listView");
    QAbstractItemModel* model = view->model();
    if (!QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= expectedCount; }, 5000))
        return {};
    QStringList names;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (model->flags(index) & Qt::ItemIsEnabled) names << index.data().toString();
    }
    // Sorting without regard to case makes the result independent of the order the file system
    // lists names in.
    names.sort(Qt::CaseInsensitive);
    return names;
}

TEST(AddFilesDialog, TheRealDialogShowsWriterFilesInAnyCaseAndReturnsSeveralAsFolderAndNames) {
    Tree tree;
    tree.files({"REPORT.ODT", "a.odt", "b.Stw", "notes.txt"});
    QWidget owner;
    QtDialogs dialogs;
    dialogs.setOwner(&owner);
    QStringList shown;
    QString title;
    bool modal = false;
    // The callback checks that the dialog is modal and owned by the given widget, then points it
    // at the tree and lists what the filter lets through. It then types two names and accepts.
    test::whenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
        title = dialog->windowTitle();
        modal = dialog->isModal() && dialog->parentWidget() == &owner;
        dialog->setDirectory(tree.root());
        shown = shownNames(dialog, 3);
        // What a user types to pick two files by name.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"REPORT.ODT\" \"a.odt\"");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    OpenFileRequest request;
    request.flags = 2621953;
    request.title = "Add File(s) - Hold Ctrl to select multiple files";
    request.filter =
        "Writer Documents (*.odt;*.ott;*.sxw;*.stw)|*.odt;*.ott;*.sxw;*.stw|All Files (*.*)|*.*";
    const QString picked = dialogs.openFileDialog(request);

    EXPECT_EQ(title, request.title);
    EXPECT_TRUE(modal);
    // notes.txt is filtered out, while REPORT.ODT and b.Stw pass in spite of their case.
    EXPECT_EQ(shown, (QStringList{"a.odt", "b.Stw", "REPORT.ODT"}));
    // Several picks come back as the folder followed by the bare names, joined by NUL characters.
    EXPECT_EQ(picked.split(QChar(u'\0')), (QStringList{tree.root(), "REPORT.ODT", "a.odt"}));
}

// Qt's dialog lets a user pick files of several folders in one go (typed paths,
// recent places): each must reach the list as the file picked.
TEST(AddFilesDialog, TheRealDialogAddsFilesOfSeveralFoldersAsPicked) {
    // Each case expects every picked file to reach the list as its full path, in the order it was
    // typed.
    struct Case {
        const char* name;
        QStringList picked;
    };
    const std::vector<Case> cases{
        {"one folder", {"A/a.odt", "A/c.odt"}},
        {"two folders", {"A/a.odt", "B/b.odt"}},
        {"a folder and one below it", {"A/a.odt", "A/deeper/d.odt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Form1Harness h;
        Tree tree;
        tree.files({"A/a.odt", "A/c.odt", "B/b.odt", "A/deeper/d.odt"});
        QtDialogs dialogs;
        // The form gets real QtDialogs and takes everything else from the harness. The int
        // callback does nothing.
        Form1 form(
            Form1Services{dialogs, h.office, h.clock, h.random, h.programDir.path(), [](int) {}});
        // The owner makes the file dialog modal to this form.
        dialogs.setOwner(&form);
        form.show();
        QStringList typed, expected;
        for (const QString& relative : c.picked) {
            // Quoted absolute paths separated by spaces let a user pick several files by typing
            // them, even across folders.
            typed << u'"' + tree.path(relative) + u'"';
            expected << tree.path(relative);
        }
        test::whenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            // The dialog opens in A, so B/b.odt and A/deeper/d.odt lie outside its current folder.
            dialog->setDirectory(tree.path("A"));
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(typed.join(u' '));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(form.PushButton3, Qt::LeftButton);
        EXPECT_EQ(entries(form), expected);
    }
}

}  // namespace
}  // namespace larkspan
