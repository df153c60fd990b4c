#pragma once

#include <QElapsedTimer>
#include <QString>

#include "FolderIntake.h"

class QTreeWidget;

namespace larkspan {

class Dialogs;
class WindowPointer;

// The scan yields as it goes, but adding the files of a large tree would hold the
// window still for a long while: this yields once a short slice of time has passed.
class RepaintPacer {
public:
    RepaintPacer() { sinceYield_.start(); }
    void tick();

private:
    QElapsedTimer sinceYield_;
};

// "Add All Writer File(s) In Folder": every file with one extension in a chosen
// folder and the folders below it.
class AddAllInFolder {
public:
    struct Controls {
        QTreeWidget* listView1;
    };

    AddAllInFolder(Controls controls, Dialogs& dialogs, WindowPointer& window);

    void PushButton6_Click();

private:
    Controls c_;
    Dialogs& dialogs_;
    WindowPointer& window_;
};

}  // namespace larkspan
