/*
 * Checks the sample files of the main window. Loading it writes a scrambled record of the files
 * found in the Samples folder under the program folder to the "Snapshot" setting. PushButton9 then
 * adds those recorded files that exist and are not listed yet, and asks whether to open that
 * folder. The fixture copies the shipped samples along with a text file, and reads the record back
 * with the key the window uses.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

#include "app/Form1Harness.h"
#include "filelist/FileList.h"
#include "filelist/FolderScan.h"
#include "filelist/Scramble.h"

namespace larkspan {
namespace {

using test::rows;

// Compared whole with the prompt that each loading click raises.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

class SampleFilesTest : public ::testing::Test {
protected:
    QString samples() const { return h.programDir.path() + QStringLiteral("/Samples/"); }

    // The shipped samples and a plain-text file, which is recorded like the others.
    QStringList shipSamples() {
        const QDir shipped(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/Samples"));
        QDir().mkpath(samples());
        for (const QString& name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), samples() + name);
        test::writeFile(samples() + "notes.txt", "read me");
        // In the order the folder listing gives them.
        QStringList paths;
        // mid(1) drops the first element that ListFolderFiles answers; the rest gives the order
        // the record is expected to keep.
        for (const QString& name : ListFolderFiles(samples(), "*.*").mid(1))
            paths << samples() + name;
        return paths;
    }
    QString record() const {
        // The record decodes with the same key as in ScrambleTest, so the test reads it as
        // written.
        return UnscrambleText(h.settings.value("Snapshot"), QStringLiteral("tidepost"));
    }
    void clickLoad() { QTest::mouseClick(form->PushButton9, Qt::LeftButton); }

    test::Form1Harness h;
    Form1* form = nullptr;
};

// With six files, load raises no message and records every path joined by '|'. The first click
// adds every path in record order and asks once, and its answer opens no folder. Answered yes, the
// second click adds nothing new and opens the Samples folder.
TEST_F(SampleFilesTest, FirstStartRecordsEverySampleAndTheButtonAddsThemOnce) {
    const QStringList paths = shipSamples();
    ASSERT_EQ(paths.size(), 6);
    form = &h.load();
    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_EQ(record(), paths.join(u'|'));

    clickLoad();
    EXPECT_EQ(rows(form->ListView1), paths);
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].prompt, kQuestion);
    EXPECT_EQ(h.dialogs.messages[0].style, 4);
    EXPECT_EQ(h.dialogs.messages[0].title, QStringLiteral("Larkspan"));
    EXPECT_TRUE(h.dialogs.opened.isEmpty());

    h.dialogs.messageAnswers = {MsgBox::kYes};
    clickLoad();
    EXPECT_EQ(rows(form->ListView1), paths);
    EXPECT_EQ(h.dialogs.messages.size(), 2u);
    EXPECT_EQ(h.dialogs.opened, QStringList{samples()});
}

TEST_F(SampleFilesTest, TheRecordIsKeptAndOnlyPresentUnlistedFilesAreAdded) {
    const QStringList paths = shipSamples();
    h.load();
    form = nullptr;
    // A later start keeps the first record, also when the folder has changed since.
    QFile::remove(paths[1]);
    test::writeFile(samples() + "added later.odt");
    // Leaving the record as it is, this load keeps the first start's paths although one file was
    // removed and one added since.
    form = &h.load();
    EXPECT_EQ(record(), paths.join(u'|'));

    // The same path in other letter case is a different entry.
    AddListEntry(form->ListView1, paths[0].toUpper());
    AddListEntry(form->ListView1, paths[2]);
    // Only recorded paths that exist and are not listed yet are added, compared with exact letter
    // case. So paths[0] follows its upper-case twin, paths[2] is not repeated, and the removed
    // paths[1] and the unrecorded new file are skipped.
    clickLoad();
    QStringList expected{paths[0].toUpper(), paths[2], paths[0]};
    expected << paths.mid(3);
    EXPECT_EQ(rows(form->ListView1), expected);
    EXPECT_TRUE(h.dialogs.errorReports().empty());
}

TEST_F(SampleFilesTest, ForeignOrMissingRecordsAddNothingButStillAsk) {
    shipSamples();
    // A record that is not a scrambled list of present paths is kept unchanged by load and adds
    // nothing, though the question still comes.
    h.settings.set("Snapshot", QStringLiteral("C:\\Program Files\\Larkspan\\Samples\\a.odt"));
    form = &h.load();
    EXPECT_EQ(h.settings.value("Snapshot"),
              QStringLiteral("C:\\Program Files\\Larkspan\\Samples\\a.odt"));
    clickLoad();
    EXPECT_EQ(ListCount(form->ListView1), 0);
    EXPECT_EQ(h.dialogs.prompts(), QStringList{kQuestion});

    // No record at all reads as "False".
    test::Form1Harness fresh;
    // make() builds the window without loading it, so no record is ever written.
    Form1& unloaded = fresh.make();
    QTest::mouseClick(unloaded.PushButton9, Qt::LeftButton);
    EXPECT_EQ(ListCount(unloaded.ListView1), 0);
    EXPECT_EQ(fresh.dialogs.prompts(), QStringList{kQuestion});
}

// Without a Samples folder, load stores an empty value and raises no error; the next load, once
// samples exist, replaces it with the full record.
TEST_F(SampleFilesTest, WithoutASamplesFolderTheRecordIsEmptyAndMadeAgainLater) {
    form = &h.load();
    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_TRUE(h.settings.contains("Snapshot"));
    EXPECT_EQ(h.settings.value("Snapshot"), QString());

    const QStringList paths = shipSamples();
    h.load();
    EXPECT_EQ(record(), paths.join(u'|'));
}

TEST_F(SampleFilesTest, AnOverlongRecordIsReportedByTheStepThatMadeIt) {
    // 130 names of 250 characters make a record far past 32,766 characters.
    QDir().mkpath(samples());
    for (int i = 0; i < 130; ++i)
        test::writeFile(samples() + QStringLiteral("%1").arg(i, 250, 10, QLatin1Char('0')));
    // Load fails with a single error report that names Form_Load and an overflow, and no record is
    // written.
    form = &h.load();
    auto reports = h.dialogs.errorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].prompt.contains("Form1.Form_Load at line 108"))
        << reports[0].prompt.toStdString();
    EXPECT_TRUE(reports[0].prompt.contains("Overflow"));
    EXPECT_FALSE(h.settings.contains("Snapshot"));

    h.dialogs.messages.clear();
    // A stored record of 32767 characters makes the click fail in PushButton9_Click too; messages
    // were cleared, so a count of 1 leaves only the report.
    h.settings.set("Snapshot", QString(32767, u'x'));
    clickLoad();
    reports = h.dialogs.errorReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].prompt.contains("Form1.PushButton9_Click at line 100"));
    // The failure ends the loading before its question.
    EXPECT_EQ(h.dialogs.messages.size(), 1u);
}

}  // namespace
}  // namespace larkspan
