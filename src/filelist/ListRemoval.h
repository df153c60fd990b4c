#pragma once

class QKeyEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace larkspan {

class Dialogs;
class WindowPointer;

// The list's one selected entry: the current entry when it is selected, else the
// first selected one; nullptr when none is selected.
QTreeWidgetItem* SelectedListEntry(const QTreeWidget* list);

// Takes entries out of the file list: the Delete key and a double click remove the
// selected entry, "Clear List" removes them all. None of them acts while the window
// is busy. Files on disk are never touched.
class ListRemoval {
public:
    struct Controls {
        QTreeWidget* listView1;
    };

    ListRemoval(Controls controls, WindowPointer& window, Dialogs& dialogs);

    // True when the key was the Delete key, whatever the modifiers.
    bool ListView1_KeyDown(const QKeyEvent& event);
    void ListView1_DblClick();
    void PushButton8_Click();

private:
    void removeSelectedEntry();

    Controls c_;
    WindowPointer& window_;
    Dialogs& dialogs_;
};

}  // namespace larkspan
