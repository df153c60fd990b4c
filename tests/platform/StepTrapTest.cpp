/*
 * Fixes how failures inside guarded statements are shown and handled. ShowErrorReport sends one
 * message to the dialogs it is given, with the description, the identity and the line joined by
 * carriage returns. StepTrap runs each statement through its own step or test call, turns a thrown
 * Failure or std::exception into such a report and goes on with the next. FakeDialogs records the
 * messages, so each test counts and reads them instead of showing anything.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ErrorReport.h"
#include "platform/Failure.h"
#include "platform/StepTrap.h"
#include "support/FakeDialogs.h"

namespace larkspan {
namespace {

const QString kIdentity = QStringLiteral("Larkwell2021/08/31.Form1.Form_Load");

TEST(ErrorReport, PromptHasTheExactForm) {
    test::FakeDialogs dialogs;
    ShowErrorReport(dialogs, kIdentity, 136, QStringLiteral("Type mismatch"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(
        dialogs.messages[0].prompt,
        QStringLiteral("Type mismatch\r\nin Larkwell2021/08/31.Form1.Form_Load at line 136\r\r"
                       "Please email screenshot of this message to support@halvorik.example"));
    EXPECT_EQ(dialogs.messages[0].style, 48);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Application Error"));
    // An empty description still leads with the line break.
    EXPECT_TRUE(errorReportPrompt(kIdentity, 100, {}).startsWith(QStringLiteral("\r\nin ")));
}

TEST(StepTrap, FailedStatementsAreReportedInOrderAndSkipped) {
    test::FakeDialogs dialogs;
    StepTrap trap(dialogs, kIdentity);
    QStringList ran;
    trap.step(100, [&] { ran << "100"; });
    trap.step(102, [&] {
        // The throw ends this step, so the line after it never runs, yet the steps after it still
        // do.
        throw Failure(13, QStringLiteral("first"));
        ran << "102";
    });
    trap.step(104, [&] { ran << "104"; });
    // A std::runtime_error is reported with its what() text as the description.
    trap.step(106, [&] { throw std::runtime_error("second"); });
    trap.step(108, [&] { ran << "108"; });

    EXPECT_EQ(ran, QStringList({"100", "104", "108"}));
    const auto reports = dialogs.errorReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].prompt.startsWith("first\r\nin " + kIdentity + " at line 102\r\r"));
    EXPECT_TRUE(reports[1].prompt.startsWith("second\r\nin " + kIdentity + " at line 106\r\r"));
}

TEST(StepTrap, ConditionsThatFailCountAsTrue) {
    test::FakeDialogs dialogs;
    StepTrap trap(dialogs, kIdentity);
    EXPECT_TRUE(trap.test(142, [] { return true; }));
    EXPECT_FALSE(trap.test(142, [] { return false; }));
    // A condition that throws is reported and answers true.
    EXPECT_TRUE(trap.test(142, []() -> bool { throw Failure(5, QStringLiteral("bad")); }));
    EXPECT_EQ(dialogs.errorReports().size(), 1u);
}

TEST(StepTrap, AnInterceptorEndsTheHandlerWithoutAReport) {
    test::FakeDialogs dialogs;
    StepTrap trap(dialogs, kIdentity);
    // The interceptor picks the failures that end the handler: the one it catches gets no report,
    // later steps do nothing and later tests answer false.
    trap.setInterceptor(
        [](const Failure& f) { return f.number() == FailureNumber::kFileDialogOverflow; });
    bool later = false;
    trap.step(100, [] { throw Failure(5, QStringLiteral("reported")); });
    trap.step(
        102, [] { throw Failure(FailureNumber::kFileDialogOverflow, QStringLiteral("overflow")); });
    trap.step(104, [&] { later = true; });
    EXPECT_FALSE(trap.test(106, [] { return true; }));
    EXPECT_TRUE(trap.ended());
    EXPECT_FALSE(later);
    EXPECT_EQ(dialogs.errorReports().size(), 1u);
}

}  // namespace
}  // namespace larkspan
