#pragma once

#include <QString>

namespace larkspan {

class Dialogs;
class OfficeAutomation;

QString OfficeMissingPrompt();
QString WordMissingPrompt();

// True when the office can be started and reached. Otherwise says so, offers the
// office's download page, and answers false: the program must end. No failure
// escapes and none is reported.
bool CheckOpenOfficeInstalled(OfficeAutomation& office, Dialogs& dialogs);
// True when the desktop has an application for Word documents; otherwise says so
// and answers false.
bool CheckWordInstalled(OfficeAutomation& office, Dialogs& dialogs);

}  // namespace larkspan
