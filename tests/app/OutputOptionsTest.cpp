/*
 * Drives the output-option radio buttons and the folder box through real clicks and keystrokes on
 * a loaded Form1. It then reads the harness's settings store to check that each change is written
 * at once: "True" or "False" for the options, and the raw text for the folder.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "Form1Harness.h"

namespace larkspan {
namespace {

TEST(OutputOptions, ClickingTheOptionsStoresBothAndEnablesTheFolderBox) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();

    QTest::mouseClick(form.Option2, Qt::LeftButton);
    EXPECT_TRUE(form.Option2->isChecked());
    // Choosing Option2 disables Frame4 and Text1 with it, so the folder can't be edited while that
    // option is set.
    EXPECT_FALSE(form.Frame4->isEnabled());
    EXPECT_FALSE(form.Text1->isEnabled());
    EXPECT_EQ(h.settings.value("Option1"), "False");
    EXPECT_EQ(h.settings.value("Option2"), "True");

    QTest::mouseClick(form.Option1, Qt::LeftButton);
    EXPECT_TRUE(form.Frame4->isEnabled());
    EXPECT_EQ(h.settings.value("Option1"), "True");
    EXPECT_EQ(h.settings.value("Option2"), "False");
    // Neither click may raise a message box or an error report.
    EXPECT_TRUE(h.dialogs.messages.empty());
}

TEST(OutputOptions, EveryTextOfTheFolderBoxIsStored) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    // Clearing the box counts as a change, so an empty string is stored in place of the old
    // folder.
    form.Text1->clear();
    EXPECT_EQ(h.settings.value("Text1"), "");
    QTest::keyClicks(form.Text1, "/sr");
    EXPECT_EQ(h.settings.value("Text1"), "/sr");
    // Each keystroke stores the whole current text, so a backspace stores the shortened text.
    QTest::keyClick(form.Text1, Qt::Key_Backspace);
    EXPECT_EQ(h.settings.value("Text1"), "/s");
}

TEST(OutputOptions, AFailedStoreIsShownNotThrownIntoTheEventLoop) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    // Putting a folder where the settings file belongs makes the next write fail.
    QFile::remove(h.settings.filePath());
    ASSERT_TRUE(QDir().mkpath(h.settings.filePath()));
    QTest::keyClicks(form.Text1, "x");
    // The failed write must appear as exactly one error report naming the change handler, and no
    // exception may reach the test.
    ASSERT_EQ(h.dialogs.errorReports().size(), 1u);
    EXPECT_TRUE(h.dialogs.errorReports()[0].prompt.contains("Text1_Change"));
}

}  // namespace
}  // namespace larkspan
