/*
 * Keeps the file list in the control's top-level items, turning callers' 1-based entry numbers
 * into 0-based rows; ListEntry turns a number with no entry into a Failure, and the text readers
 * go through it.
 */
#include "FileList.h"

#include "platform/Failure.h"

#include <QTreeWidget>

namespace larkspan {

void AddListEntry(QTreeWidget* list, const QString& path) {
    auto* item = new QTreeWidgetItem(QStringList{path});
    list->addTopLevelItem(item);
}

bool IsPathInList(const QTreeWidget* list, const QString& path) {
    bool found = false;
    const int count = ListCount(list);
    for (int i = 1; i <= count; ++i)
        if (ListEntryText(list, i) == path) found = true;
    return found;
}

int ListCount(const QTreeWidget* list) { return list->topLevelItemCount(); }

QTreeWidgetItem* ListEntry(const QTreeWidget* list, int index) {
    QTreeWidgetItem* item = list->topLevelItem(index - 1);
    if (!item)
        throw Failure(FailureNumber::kIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return item;
}

QString ListEntryText(const QTreeWidget* list, int index) { return ListEntry(list, index)->text(0); }

int ListIndexOf(const QTreeWidget* list, const QTreeWidgetItem* entry) {
    if (!entry) return 0;
    // An item outside the list gives -1 here, so it too yields 0.
    return list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(entry)) + 1;
}

}  // namespace larkspan
