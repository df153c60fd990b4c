/*
 * Loads Form1 against a fake office service to check the presence checks at start-up. When both
 * components are present, nothing is shown, two objects are created and one quit call is made.
 * When kOfficeServiceManager is missing, the user is offered the download page and the program
 * ends with 0 before the second check runs. When kWordApplication is missing, an OK-only notice is
 * shown and the program ends. The prompt texts are compared only at their start and end.
 */
#include <gtest/gtest.h>

#include "Form1Harness.h"
#include "app/PresenceCheck.h"
#include "platform/Contacts.h"

namespace larkspan {
namespace {

TEST(PresenceCheck, BothPresentShowNothingAndReleaseWord) {
    test::Form1Harness h;
    h.load();
    EXPECT_TRUE(h.dialogs.messages.empty());
    // endedWith keeps -1 here, unlike the cases below, which end the program with 0.
    EXPECT_EQ(h.endedWith, -1);
    EXPECT_EQ(h.office.calls.filter("createObject").size(), 2);
    EXPECT_EQ(h.office.calls.filter("quit").size(), 1);
}

TEST(PresenceCheck, MissingOfficeOffersTheDownloadAndEnds) {
    // Both answers are tried. Only Yes opens the download page, but either one ends the program
    // and shuts the office service down once.
    for (const int answer : {MsgBox::kYes, MsgBox::kNo}) {
        test::Form1Harness h;
        h.office.missing << kOfficeServiceManager;
        // The queued answer is what the fake dialog returns for the single Yes/No prompt.
        h.dialogs.messageAnswers.push_back(answer);
        h.load();
        ASSERT_EQ(h.dialogs.messages.size(), 1u);
        EXPECT_EQ(h.dialogs.messages[0].prompt, OfficeMissingPrompt());
        EXPECT_EQ(h.dialogs.messages[0].style, MsgBox::kYesNo);
        EXPECT_EQ(h.dialogs.messages[0].title, "Larkspan");
        EXPECT_EQ(h.dialogs.opened,
                  answer == MsgBox::kYes ? QStringList{kOfficeDownloadPage} : QStringList{});
        EXPECT_EQ(h.endedWith, 0);
        EXPECT_EQ(h.office.shutdowns, 1);
        // The Word check never runs.
        EXPECT_TRUE(h.office.calls.filter(kWordApplication).isEmpty());
    }
}

TEST(PresenceCheck, MissingWordApplicationExplainsAndEnds) {
    test::Form1Harness h;
    h.office.missing << kWordApplication;
    h.load();
    ASSERT_EQ(h.dialogs.messages.size(), 1u);
    EXPECT_EQ(h.dialogs.messages[0].style, MsgBox::kOkOnly);
    EXPECT_EQ(h.endedWith, 0);
}

TEST(PresenceCheck, PromptsHaveTheirExactWording) {
    // Only the start and end of each prompt are fixed, so the middle may change without breaking
    // this test. The line breaks and spelling are exactly what the prompt must contain.
    EXPECT_TRUE(OfficeMissingPrompt().startsWith(
        "Error 214878392\r\n\r\nOpenOffice is required to run this software. It is not installed "
        "on "
        "this computer.\r\rWoud you like to open this site now?\r\n\r\n(If you think"));
    EXPECT_TRUE(OfficeMissingPrompt().endsWith("'About' window to " + kSupportEmail + ")"));
    EXPECT_TRUE(
        WordMissingPrompt().startsWith("Error 842001. A normal instance of Word could not be "
                                       "created.\r\n\r\n1. Please make sure"));
    EXPECT_TRUE(WordMissingPrompt().endsWith("rare Word Starter and Student editions."));
}

}  // namespace
}  // namespace larkspan
