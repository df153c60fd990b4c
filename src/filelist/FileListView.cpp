/*
 * Sends each input event of the list control to its callback first, and falls back to the
 * QTreeWidget handling only when the callback is unset or returns false. Double clicks differ: the
 * control handles them first, and the callback runs afterwards with its result ignored.
 */
#include "FileListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace larkspan {

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent) {}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    // Entering is the first move over the list.
    if (onDragOver && onDragOver(event)) return;
    QTreeWidget::dragEnterEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (onDragOver && onDragOver(event)) return;
    QTreeWidget::dragMoveEvent(event);
}

void FileListView::dropEvent(QDropEvent* event) {
    if (onDrop && onDrop(event)) return;
    QTreeWidget::dropEvent(event);
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown && onKeyDown(event)) return;
    QTreeWidget::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onDoubleClick) onDoubleClick(event);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown && onMouseDown(event)) return;
    QTreeWidget::mousePressEvent(event);
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove && onMouseMove(event)) return;
    QTreeWidget::mouseMoveEvent(event);
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp && onMouseUp(event)) return;
    QTreeWidget::mouseReleaseEvent(event);
}

}  // namespace larkspan
