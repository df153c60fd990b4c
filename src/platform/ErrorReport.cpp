/*
 * Builds the error report from the failure's description, the identity and last step number of the
 * handler, and the support address, and shows it in an exclamation box titled Application Error.
 */
#include "ErrorReport.h"

#include "Contacts.h"
#include "Dialogs.h"

namespace larkspan {

QString errorReportPrompt(const QString& identity, int lastNumber, const QString& description) {
    // "\r\n" ends the description line; "\r\r" sets the request apart.
    return description + QStringLiteral("\r\n") + QStringLiteral("in ") + identity +
           QStringLiteral(" ") + QStringLiteral("at line ") + QString::number(lastNumber) +
           QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ") +
           kSupportEmail;
}

void ShowErrorReport(Dialogs& dialogs, const QString& identity, int lastNumber,
                     const QString& description) {
    dialogs.messageBox(errorReportPrompt(identity, lastNumber, description), MsgBox::kExclamation,
                       QStringLiteral("Application Error"));
}

}  // namespace larkspan
