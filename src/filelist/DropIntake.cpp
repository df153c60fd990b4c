#include "DropIntake.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "AddAllInFolder.h"
#include "FileList.h"
#include "FolderIntake.h"
#include "FolderScan.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {

DropIntake::DropIntake(Controls controls, Dialogs& dialogs) : c_(controls), dialogs_(dialogs) {}

QStringList DropIntake::droppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        // File managers percent-encode a name's own bytes; toLocalFile would turn
        // those that are not UTF-8 into U+FFFD.
        if (url.isLocalFile()) paths << PathFromFileUrl(url);
    return paths;
}

bool DropIntake::ListView1_OLEDragOver(QDragMoveEvent* event) {
    if (droppedPaths(event->mimeData()).isEmpty()) {
        // Nothing the list can take: the pointer shows the refusal.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else {
        event->acceptProposedAction();
    }
    return true;
}

bool DropIntake::ListView1_OLEDragDrop(QDropEvent* event) {
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return true;
    }
    // The source learns that the drop was taken before the folders are walked.
    event->acceptProposedAction();
    for (const QString& path : paths) {
        if (IsFolder(path))
            addFolderTree(path);
        else
            // A file, or a path that has gone meanwhile: added as it came, like any file.
            AddListEntry(c_.listView1, path);
    }
    return true;
}

void DropIntake::addFolderTree(const QString& folder) {
    QStringList folders{folder.endsWith(u'/') ? folder : folder + u'/'};
    GetSubDirectories2016(dialogs_, folders, true);
    RepaintPacer pacer;
    for (const QString& entry : std::as_const(folders)) {
        QStringList files;
        try {
            files = FolderFilesToTake(entry, {QStringLiteral("*.*")}, [&] { pacer.tick(); });
        } catch (const Failure&) {
            // A folder that went or closed during the scan gives nothing; the drop goes on.
            continue;
        }
        for (const QString& file : files) AddListEntry(c_.listView1, file);
    }
}

}  // namespace larkspan
