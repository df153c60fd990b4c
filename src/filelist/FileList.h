#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace larkspan {

// The file list lives only in the list control: one row per source, its text the
// full path exactly as the intake handed it over. Entries are numbered from 1.

void AddListEntry(QTreeWidget* list, const QString& path);
// True when an entry's text equals the path exactly (case-sensitive).
bool IsPathInList(const QTreeWidget* list, const QString& path);
int ListCount(const QTreeWidget* list);
// Every entry's text, first to last.
QStringList ListEntryTexts(const QTreeWidget* list);
// Throws Failure when there is no entry i.
QString ListEntryText(const QTreeWidget* list, int index);
QTreeWidgetItem* ListEntry(const QTreeWidget* list, int index);
// The 1-based index of an entry of the list, 0 when it is not in the list.
int ListIndexOf(const QTreeWidget* list, const QTreeWidgetItem* entry);

}  // namespace larkspan
