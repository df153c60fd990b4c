/*
 * Tests the folder picker three ways: BrowseForFolder against a scripted FakeDialogs, the same
 * call against the real QFileDialog through QtDialogs, and Form1's output-folder button through
 * its harness. The fake hands back queued answers and records each request's title and initial
 * folder, so the tests check both what was asked and what came back. RealFolderDialog sets a
 * callback that runs once the modal dialog is open, records how the dialog was set up, then
 * accepts or rejects it. The Form1 tests follow the chosen folder into the Text1 box and into the
 * Text1 and LastFolderDot settings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ModalDialog.h"
#include "TreeFixture.h"
#include "app/Form1Harness.h"
#include "platform/FolderPicker.h"
#include "platform/QtDialogs.h"

namespace larkspan {
namespace {

using test::Tree;

TEST(BrowseForFolder, GivesTheRootWithItsSeparatorAndOtherFoldersWithout) {
    // Each pair is the dialog's answer and the expected result: an empty answer stays empty, "/"
    // keeps its separator, and "/docs/out/" loses its trailing one to give "/docs/out".
    const std::vector<std::pair<QString, QString>> cases{
        {"", ""}, {"/", "/"}, {"/docs/out", "/docs/out"}, {"/docs/out/", "/docs/out"}};
    for (const auto& [answer, expected] : cases) {
        // A fresh fake for each case, so folderRequests holds only this case's single request.
        test::FakeDialogs dialogs;
        dialogs.folderAnswers.push_back(answer);
        EXPECT_EQ(BrowseForFolder(dialogs, "Please select folder:", "/start"), expected);
        ASSERT_EQ(dialogs.folderRequests.size(), 1u);
        EXPECT_EQ(dialogs.folderRequests[0].title, "Please select folder:");
        EXPECT_EQ(dialogs.folderRequests[0].initialFolder, "/start");
    }
}

// Runs the real folder dialog and lets act answer it once it is open.
struct RealFolderDialog {
    // Parent for the dialogs; the real dialog has to come up modal with this widget as its parent.
    QWidget owner;
    QtDialogs dialogs;
    QString title;
    QString startedIn;
    bool foldersOnly = false;
    bool modalToOwner = false;

    // The callback is armed before BrowseForFolder because that call blocks in the dialog until
    // act closes it. Capturing by reference works because browse does not return until the dialog
    // is done.
    QString browse(const QString& initial, const std::function<void(QFileDialog*)>& act) {
        dialogs.setOwner(&owner);
        test::whenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            startedIn = dialog->directory().absolutePath();
            foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                          dialog->testOption(QFileDialog::ShowDirsOnly);
            modalToOwner = dialog->isModal() && dialog->parentWidget() == &owner;
            act(dialog);
        });
        return BrowseForFolder(dialogs, "Please select folder:", initial);
    }
};

TEST(BrowseForFolder, TheRealDialogStartsAtTheFolderGivenAndAnswersLikeThePicker) {
    Tree tree;
    tree.folders({"out/inner"});
    // The returned action moves the dialog to the folder and then calls its accept slot by name,
    // as a user picking that folder would.
    const auto chooseIn = [](const QString& folder) {
        return [folder](QFileDialog* dialog) {
            dialog->setDirectory(folder);
            QMetaObject::invokeMethod(dialog, "accept");
        };
    };
    {
        RealFolderDialog real;
        // The folder is picked with a trailing separator and comes back without one, as with the
        // fake.
        EXPECT_EQ(real.browse(tree.path("out"), chooseIn(tree.path("out/inner/"))),
                  tree.path("out/inner"));
        EXPECT_EQ(real.title, "Please select folder:");
        EXPECT_EQ(real.startedIn, tree.path("out"));
        EXPECT_TRUE(real.foldersOnly);
        EXPECT_TRUE(real.modalToOwner);
    }
    {
        RealFolderDialog real;
        EXPECT_EQ(real.browse(tree.path("out"), chooseIn("/")), "/");
    }
    {
        RealFolderDialog real;
        // Rejecting the real dialog gives the empty string, like an empty answer from the fake.
        EXPECT_EQ(real.browse(tree.path("out"), [](QFileDialog* dialog) { dialog->reject(); }), "");
    }
    // A folder that has gone leaves the dialog where it starts by itself.
    RealFolderDialog byDefault;
    byDefault.browse("", [](QFileDialog* dialog) { dialog->reject(); });
    RealFolderDialog missing;
    missing.browse(tree.path("gone"), [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(missing.startedIn, byDefault.startedIn);
}

TEST(OutputFolderBrowse, TheChosenFolderGoesIntoTheBoxAndBothSettings) {
    // Each pair is the chosen folder and the box text: "/srv/out" gains a trailing separator in
    // the box, while "/" already ends in one. LastFolderDot keeps the folder exactly as chosen.
    const std::vector<std::pair<QString, QString>> cases{{"/", "/"}, {"/srv/out", "/srv/out/"}};
    for (const auto& [chosen, boxText] : cases) {
        SCOPED_TRACE(chosen.toStdString());
        test::Form1Harness h;
        Form1& form = h.load();
        form.show();
        // The first click gets the chosen folder; the empty answer makes the second click a
        // cancel.
        h.dialogs.folderAnswers = {chosen, QString()};
        QTest::mouseClick(form.PushButton4, Qt::LeftButton);

        EXPECT_EQ(form.Text1->text(), boxText);
        EXPECT_EQ(h.settings.value("Text1"), boxText);
        EXPECT_EQ(h.settings.value("LastFolderDot"), chosen);
        ASSERT_EQ(h.dialogs.folderRequests.size(), 1u);
        EXPECT_EQ(h.dialogs.folderRequests[0].title, "Please select folder:");
        // With empty settings, the first request starts from an empty folder.
        EXPECT_EQ(h.dialogs.folderRequests[0].initialFolder, "");

        // The next click starts at the folder chosen; cancelling it changes nothing.
        QTest::mouseClick(form.PushButton4, Qt::LeftButton);
        ASSERT_EQ(h.dialogs.folderRequests.size(), 2u);
        EXPECT_EQ(h.dialogs.folderRequests[1].initialFolder, chosen);
        EXPECT_EQ(form.Text1->text(), boxText);
        EXPECT_EQ(h.settings.value("Text1"), boxText);
        EXPECT_EQ(h.settings.value("LastFolderDot"), chosen);
        EXPECT_TRUE(h.dialogs.messages.empty());
    }
}

TEST(OutputFolderBrowse, StartsAtTheStoredFolderAfterARestartAndCancelKeepsEverything) {
    test::Form1Harness h;
    // Stored before load, as if left by an earlier session. No folder answer is queued, and the
    // checks below expect the click to change nothing.
    h.settings.set("LastFolderDot", "/srv/earlier");
    Form1& form = h.load();
    form.show();
    const QString before = form.Text1->text();
    const QString storedBefore = h.settings.value("Text1");
    QTest::mouseClick(form.PushButton4, Qt::LeftButton);
    ASSERT_EQ(h.dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(h.dialogs.folderRequests[0].initialFolder, "/srv/earlier");
    EXPECT_EQ(form.Text1->text(), before);
    EXPECT_EQ(h.settings.value("Text1"), storedBefore);
    EXPECT_EQ(h.settings.value("LastFolderDot"), "/srv/earlier");
}

}  // namespace
}  // namespace larkspan
