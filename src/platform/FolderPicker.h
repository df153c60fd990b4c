#pragma once

#include <QString>

namespace larkspan {

class Dialogs;

// Lets the user choose a folder, modal to the main window, starting at
// initialFolder (a missing one leaves the dialog where it starts by itself).
// Gives "" on cancel, "/" for the root, and any other folder without a trailing "/".
QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& initialFolder);

}  // namespace larkspan
