/*
 * Removes entries from the file list on Delete, double click and the clear button, and each of
 * these does nothing while the window is busy. A single removal acts on the entry
 * SelectedListEntry picks, mapped to a 1-based index and then back to a row for takeTopLevelItem.
 */
#include "ListRemoval.h"

#include <QKeyEvent>
#include <QTreeWidget>

#include "FileList.h"
#include "platform/StepTrap.h"
#include "platform/WindowPointer.h"

namespace larkspan {

QTreeWidgetItem* SelectedListEntry(const QTreeWidget* list) {
    QTreeWidgetItem* current = list->currentItem();
    if (current && current->isSelected()) return current;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

ListRemoval::ListRemoval(Controls controls, WindowPointer& window, Dialogs& dialogs)
    : c_(controls), window_(window), dialogs_(dialogs) {}

bool ListRemoval::ListView1_KeyDown(const QKeyEvent& event) {
    if (event.key() != Qt::Key_Delete) return false;
    removeSelectedEntry();
    return true;
}

void ListRemoval::ListView1_DblClick() {
    removeSelectedEntry();
}

void ListRemoval::removeSelectedEntry() {
    if (window_.isBusy()) return;
    if (ListCount(c_.listView1) == 0) return;
    const int index = ListIndexOf(c_.listView1, SelectedListEntry(c_.listView1));
    // 0 means nothing is selected or the entry is not in this list.
    if (index == 0) return;
    // takeTopLevelItem only detaches the item, so it must be deleted here to be freed.
    delete c_.listView1->takeTopLevelItem(index - 1);
}

void ListRemoval::PushButton8_Click() {
    StepTrap trap(dialogs_, QStringLiteral("Larkwell2021/08/31.Form1.PushButton8_Click"));
    if (trap.test(100, [&] { return !window_.isBusy(); }))
        trap.step(100, [&] { c_.listView1->clear(); });
}

}  // namespace larkspan
