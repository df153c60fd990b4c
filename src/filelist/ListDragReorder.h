#pragma once

#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace larkspan {

class WindowPointer;

// Reordering the file list by dragging an entry: while the button is held, each
// entry the pointer reaches exchanges its text with the dragged one, so the dragged
// text travels row by row. No drag-and-drop operation is ever started, so the
// file drops onto the list stay undisturbed.
class ListDragReorder {
public:
    struct Controls {
        QTreeWidget* listView1;
    };

    // The list's own pointer shapes.
    static constexpr int kArrowPointer = 1;
    static constexpr int kDragPointer = 99;

    ListDragReorder(Controls controls, WindowPointer& window, QString programFolder);

    void ListView1_MouseDown();
    void ListView1_ItemClick();
    // at: the pointer in the list's item area; screenY: the pointer's row on the screen.
    void ListView1_MouseMove(QPoint at, int screenY);
    void ListView1_MouseUp();

private:
    QTreeWidgetItem* entry(const QPersistentModelIndex& index) const;
    QPersistentModelIndex reference(QTreeWidgetItem* item) const;
    void scrollNear(int index, int screenY);
    void setListPointer(int shape);

    Controls c_;
    WindowPointer& window_;
    QString programFolder_;
    QPixmap dragPicture_;

    bool DraggingList = false;
    // Entries are referred to by persistent index: a removed entry counts as none.
    QPersistentModelIndex DraggedItem;
    QPersistentModelIndex TargetItem;
};

}  // namespace larkspan
