/*
 * Checks at startup whether an office automation object can be created; if not, it tells the user
 * through the dialog seam and answers false. Each check creates its object inside
 * ignoringFailures, so a std::exception from the automation layer only leaves the handle empty.
 * The message box and the action after it are guarded the same way. The Word check also quits the
 * application it created, so the probe leaves no instance running.
 */
#include "PresenceCheck.h"

#include <exception>

#include "conversion/OfficeAutomation.h"
#include "platform/Contacts.h"
#include "platform/Dialogs.h"

namespace larkspan {
namespace {

// Every statement of the checks runs with its failures ignored.
template <typename F>
void ignoringFailures(F&& statement) {
    // Only std::exception and its subclasses are swallowed; anything else thrown still propagates
    // to the caller.
    try {
        statement();
    } catch (const std::exception&) {
    }
}

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString OfficeMissingPrompt() {
    return QStringLiteral("Error 214878392") + kCrLf + kCrLf +
           QStringLiteral(
               "OpenOffice is required to run this software. It is not installed on this "
               "computer.") +
           QStringLiteral("\r\r") + QStringLiteral("Woud you like to open this site now?") + kCrLf +
           kCrLf +
           QStringLiteral(
               "(If you think this error is a mistake and you have OpenOffice installed, please "
               "email a screenshot of this error message and a screenshot of the OpenOffice "
               "'About' window to ") +
           kSupportEmail + QStringLiteral(")");
}

QString WordMissingPrompt() {
    return QStringLiteral("Error 842001. A normal instance of Word could not be created.") + kCrLf +
           kCrLf + QStringLiteral("1. Please make sure Word is installed on this computer.") +
           kCrLf + kCrLf +
           QStringLiteral(
               "2. Please open Word normally and make sure a blank document opens immediately "
               "without any interrupting window (such as an Word file recovery window).") +
           kCrLf + kCrLf +
           QStringLiteral(
               "3. Please make sure that when you double-click on a DOC or DOCX file that Word "
               "opens normally without any interrupting messages.") +
           kCrLf + kCrLf +
           QStringLiteral(
               "4. All versions of Word are supported by this software except for the rare Word "
               "Starter and Student editions.");
}

bool CheckOpenOfficeInstalled(OfficeAutomation& office, Dialogs& dialogs) {
    OfficeRef serviceManager;
    ignoringFailures([&] { serviceManager = office.createObject(kOfficeServiceManager); });
    if (serviceManager) return true;
    // Starts as No, so a message box that throws counts as declining and the download page is not
    // opened.
    int answer = MsgBox::kNo;
    ignoringFailures([&] { answer = dialogs.messageBox(OfficeMissingPrompt(), MsgBox::kYesNo); });
    if (answer == MsgBox::kYes)
        ignoringFailures([&] { dialogs.openInDesktop(kOfficeDownloadPage); });
    return false;
}

bool CheckWordInstalled(OfficeAutomation& office, Dialogs& dialogs) {
    OfficeRef application;
    ignoringFailures([&] { application = office.createObject(kWordApplication); });
    if (application) {
        // A failure to quit is ignored, and the word processor still counts as present.
        ignoringFailures([&] { office.quit(application); });
        return true;
    }
    // The answer is not read, since an OK-only box offers nothing to choose.
    ignoringFailures([&] { dialogs.messageBox(WordMissingPrompt(), MsgBox::kOkOnly); });
    return false;
}

}  // namespace larkspan
