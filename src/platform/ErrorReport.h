#pragma once

#include <QString>

namespace larkspan {

class Dialogs;

// The report every numbered-step handler shows for a failed step.
QString errorReportPrompt(const QString& identity, int lastNumber, const QString& description);
void ShowErrorReport(Dialogs& dialogs, const QString& identity, int lastNumber,
                     const QString& description);

}  // namespace larkspan
