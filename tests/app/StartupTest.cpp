/*
 * Loads Form1 through the test harness to check what start-up sets up and what closing tears down.
 * Every test starts from a fresh harness with its own settings store, program folder and fake
 * dialogs. Failures during start-up show up as error reports whose prompt carries the location of
 * the failing step, and start-up carries on with defaults after them. The chance of opening the
 * maker's site and the title cut from the application name are tested directly on their functions.
 * The last test runs in a child process because closing during a wait ends the process outright.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "Form1Harness.h"
#include "app/Startup.h"
#include "platform/ApplicationTitle.h"
#include "platform/Contacts.h"
#include "platform/EventLoop.h"
#include "platform/TextProgressBar.h"

namespace larkspan {
namespace {

TEST(Startup, FirstStartRestoresDefaultsAndStoresThem) {
    test::Form1Harness h;
    Form1& form = h.load();

    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Larkspan"));
    EXPECT_EQ(applicationTitle(), QStringLiteral("Larkspan"));
    // With no stored folder, Text1 defaults to the harness's desktop path, and that value is
    // written back at once along with both options.
    EXPECT_EQ(form.Text1->text(), h.desktop());
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_FALSE(form.Option2->isChecked());
    EXPECT_TRUE(form.Frame4->isEnabled());
    EXPECT_EQ(h.settings.value("Text1"), h.desktop());
    EXPECT_EQ(h.settings.value("Option1"), "True");
    EXPECT_EQ(h.settings.value("Option2"), "False");

    ASSERT_EQ(form.ListView1->columnCount(), 1);
    EXPECT_EQ(form.ListView1->headerItem()->text(0), QStringLiteral("ODT/OpenOffice Writer Files"));
    EXPECT_EQ(form.ListView1->header()->sectionSize(0), 467);
    EXPECT_EQ(form.ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(form.ProgressBar1->text(), QStringLiteral("Progress Bar"));
}

TEST(Startup, StoredValuesAreRestored) {
    test::Form1Harness h;
    h.settings.set("Option1", "False");
    h.settings.set("Option2", "True");
    h.settings.set("Text1", "");
    Form1& form = h.load();

    EXPECT_TRUE(h.dialogs.messages.empty());
    EXPECT_FALSE(form.Option1->isChecked());
    EXPECT_TRUE(form.Option2->isChecked());
    EXPECT_FALSE(form.Frame4->isEnabled());
    // A stored empty folder stays empty.
    EXPECT_EQ(form.Text1->text(), QString());
}

TEST(Startup, UnreadableOptionsAreReportedAndStartupGoesOn) {
    test::Form1Harness h;
    // Values other than True and False can't be read as options. Each gives its own report, and
    // the defaults stay: Option1 checked and Frame4 enabled.
    h.settings.set("Option1", "maybe");
    h.settings.set("Option2", "perhaps");
    Form1& form = h.load();

    const auto reports = h.dialogs.errorReports();
    // The reports come in reading order, Option1 before Option2, each with its own location.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(
        reports[0].prompt.contains("in Larkwell2021/08/31.Form1.Form_Load at line 138\r\r"));
    EXPECT_TRUE(
        reports[1].prompt.contains("in Larkwell2021/08/31.Form1.Form_Load at line 140\r\r"));
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_TRUE(form.Frame4->isEnabled());
}

TEST(Startup, AnUnreadableSettingsFileIsReportedAtEachReadingStep) {
    test::Form1Harness h;
    // A folder where the settings file belongs cannot be read, even by root.
    ASSERT_TRUE(QDir().mkpath(h.settings.filePath()));
    Form1& form = h.load();
    std::vector<QString> lines;
    // Keeping the three characters after " at line " is enough to tell the reading steps apart.
    for (const auto& report : h.dialogs.errorReports())
        lines.push_back(report.prompt.section(QStringLiteral(" at line "), 1).left(3));
    // The sample record is read and then written at 108; the options at 136 to 140.
    EXPECT_EQ(lines, (std::vector<QString>{"108", "108", "136", "138", "140"}));
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_TRUE(form.Frame4->isEnabled());
    // Even after five reports, start-up finishes with defaults and the program isn't ended.
    EXPECT_EQ(h.endedWith, -1);
}

TEST(Startup, HandCursorIsOptionalButMustBeAPicture) {
    {
        // Without HAND-M.CUR, start-up stays silent.
        test::Form1Harness h;
        h.load();
        EXPECT_TRUE(h.dialogs.messages.empty());
    }
    {
        test::Form1Harness h;
        QImage hand(32, 32, QImage::Format_ARGB32);
        hand.fill(Qt::black);
        // The picture is written as PNG despite the .CUR name, so it must be accepted by its
        // content and give a bitmap cursor for the custom pointer.
        ASSERT_TRUE(hand.save(h.programDir.filePath("HAND-M.CUR"), "PNG"));
        Form1& form = h.load();
        EXPECT_TRUE(h.dialogs.messages.empty());
        form.setMousePointer(PointerShape::kCustom);
        EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    }
    {
        test::Form1Harness h;
        // A file under that name that isn't a picture gives exactly one report.
        test::writeFile(h.programDir.filePath("HAND-M.CUR"), "not a picture");
        h.load();
        const auto reports = h.dialogs.errorReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].prompt.contains(" at line 104\r\r"));
    }
}

TEST(Startup, MakerSiteOpensOnOneDrawInAHundred) {
    // The site opens only for draws from 0.06 up to, but not including, 0.07. So 0.06 and 0.0699
    // open it, while 0.05999 just below and 0.07 at the top don't: one hundredth of the range.
    for (const auto& [draw, opens] : std::vector<std::pair<double, bool>>{
             {0.06, true}, {0.0699, true}, {0.07, false}, {0.05999, false}, {0.5, false}}) {
        test::FakeDialogs dialogs;
        test::FakeRandom random(draw);
        // The fake clock's time must be the seed given to the random source.
        test::FakeClock clock(1234.5);
        OpenMakerSiteByChance(random, clock, dialogs);
        EXPECT_EQ(random.seededWith, 1234.5);
        EXPECT_EQ(dialogs.opened, opens ? QStringList{kMakerHomePage} : QStringList{}) << draw;
    }
}

TEST(Startup, ApplicationTitleCutsTheLastWord) {
    // The last space-separated word is cut only when there is more than one; a single word stays
    // whole.
    EXPECT_EQ(ApplicationTitleFor("Larkspan"), "Larkspan");
    EXPECT_EQ(ApplicationTitleFor("Larkspan Converter"), "Larkspan");
    EXPECT_EQ(ApplicationTitleFor("Larkspan Writer To Word Converter For Everyone Who Needs It"),
              "Larkspan Writer To Word Converter For");
}

TEST(Shutdown, ClosingTheWindowEndsTheProgramAndItsOffice) {
    test::Form1Harness h;
    Form1& form = h.load();
    form.show();
    // Closing must end the program with 0 and shut the office service down exactly once.
    form.close();
    EXPECT_EQ(h.endedWith, 0);
    EXPECT_EQ(h.office.shutdowns, 1);
}

TEST(ShutdownDeathTest, ClosingDuringAWaitEndsTheProcessAtOnce) {
    // In the child process, the end callback exits with code + 3. Exit code 3 therefore proves the
    // program ended with 0 from inside the 30-second wait, and 1 would mean the wait ran out
    // first.
    EXPECT_EXIT(
        {
            test::Form1Harness h;
            h.make();
            Form1 form(Form1Services{h.dialogs, h.office, h.clock, h.random, h.programDir.path(),
                                     [](int code) { std::_Exit(code + 3); }});
            form.Form_Load();
            form.show();
            QTimer::singleShot(20, &form, [&] { form.close(); });
            SystemClock clock;
            WaitSeconds(30.0, clock);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace larkspan
