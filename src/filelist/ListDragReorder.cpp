#include "ListDragReorder.h"

#include <QCursor>
#include <QTreeWidget>

#include "FileList.h"
#include "ListRemoval.h"
#include "platform/WindowPointer.h"

namespace larkspan {
namespace {
// Screen rows above and below which a drag scrolls the list by one entry.
constexpr int kScrollUpBelowRow = 305;
constexpr int kScrollDownFromRow = 365;
}  // namespace

ListDragReorder::ListDragReorder(Controls controls, WindowPointer& window, QString programFolder)
    : c_(controls), window_(window), programFolder_(std::move(programFolder)) {}

void ListDragReorder::ListView1_MouseDown() {
    DraggingList = true;
}

void ListDragReorder::ListView1_ItemClick() {
    // Read anew at every click; a missing or broken picture leaves the plain arrow.
    dragPicture_ = QPixmap(programFolder_ + QStringLiteral("/drag.ico"));
    setListPointer(kDragPointer);
    c_.listView1->setDragEnabled(false);
    DraggedItem = reference(SelectedListEntry(c_.listView1));
}

void ListDragReorder::ListView1_MouseMove(QPoint at, int screenY) {
    if (!window_.isBusy()) window_.setMousePointer(PointerShape::kDefault);
    if (!DraggingList) return;
    TargetItem = reference(c_.listView1->itemAt(at));
    QTreeWidgetItem* target = entry(TargetItem);
    QTreeWidgetItem* dragged = entry(DraggedItem);
    if (target && dragged && target->text(0) != dragged->text(0)) {
        const QString draggedText = dragged->text(0);
        dragged->setText(0, target->text(0));
        target->setText(0, draggedText);
        c_.listView1->setCurrentItem(target);
        DraggedItem = TargetItem;
        scrollNear(ListIndexOf(c_.listView1, target), screenY);
    }
    TargetItem = QPersistentModelIndex();
}

void ListDragReorder::ListView1_MouseUp() {
    DraggingList = false;
    setListPointer(kArrowPointer);
}

void ListDragReorder::scrollNear(int index, int screenY) {
    if (screenY < kScrollUpBelowRow) {
        if (index > 1) c_.listView1->scrollToItem(ListEntry(c_.listView1, index - 1));
    } else if (screenY >= kScrollDownFromRow) {
        if (ListCount(c_.listView1) >= index + 1)
            c_.listView1->scrollToItem(ListEntry(c_.listView1, index + 1));
    }
}

void ListDragReorder::setListPointer(int shape) {
    QWidget* surface = c_.listView1->viewport();
    if (shape == kDragPointer) {
        surface->setCursor(dragPicture_.isNull() ? QCursor(Qt::ArrowCursor)
                                                 : QCursor(dragPicture_));
        return;
    }
    // The arrow is what the window shows over the list anyway; inheriting it lets
    // the window's hourglass show over the list during a run.
    surface->unsetCursor();
}

QTreeWidgetItem* ListDragReorder::entry(const QPersistentModelIndex& index) const {
    return index.isValid() ? c_.listView1->itemFromIndex(index) : nullptr;
}

QPersistentModelIndex ListDragReorder::reference(QTreeWidgetItem* item) const {
    return item ? QPersistentModelIndex(c_.listView1->indexFromItem(item))
                : QPersistentModelIndex();
}

}  // namespace larkspan
