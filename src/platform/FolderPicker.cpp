#include "FolderPicker.h"

#include "Dialogs.h"

namespace larkspan {

QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& initialFolder) {
    QString folder = dialogs.browseForFolder(title, initialFolder);
    // Callers add the separator themselves; only the root keeps its own.
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

}  // namespace larkspan
