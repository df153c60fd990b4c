#pragma once

#include <QStringList>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QTreeWidget;

namespace larkspan {

class Dialogs;

// Files and folders dropped on the list: a file is added as it comes, a folder as
// every file of its tree.
class DropIntake {
public:
    struct Controls {
        QTreeWidget* listView1;
    };

    DropIntake(Controls controls, Dialogs& dialogs);

    // Both answer true: the list's own drag handling never runs.
    bool ListView1_OLEDragOver(QDragMoveEvent* event);
    bool ListView1_OLEDragDrop(QDropEvent* event);

    // The local paths the data offers, in its own order; empty when it has none.
    static QStringList droppedPaths(const QMimeData* data);

private:
    void addFolderTree(const QString& folder);

    Controls c_;
    Dialogs& dialogs_;
};

}  // namespace larkspan
