#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <utility>

#include "platform/Paths.h"

namespace larkspan {

class Dialogs;

// Calls each with the name of every sub-folder of folder (links to folders
// included). Throws Failure: 70 permission denied, 76 path not found, or another
// number for any other error of the file system.
using SubFolderLister = std::function<void(const QString& folder,
                                           const std::function<void(const QString& name)>& each)>;
// The file system's own lister; names in name order, letter case ignored.
void ListSubFolders(const QString& folder, const std::function<void(const QString& name)>& each);

// Real folders, whatever the paths that lead to them.
class RealFolders {
public:
    // True when the folder was not yet among them; false when it was. Throws
    // Failure as the scan does when the folder cannot be looked at.
    bool add(const QString& folder);

private:
    std::set<std::pair<quint64, quint64>> folders_;
};

// Grows folders (each ending in "/") by every folder below them, breadth first.
// Dot-folders (hidden + system) are neither listed nor entered below the folders
// given; names of 260 characters or more and names with bad characters are
// skipped; a folder that cannot be read (70) or has gone (76) is dropped and the
// scan goes on. A real folder is entered once per scan, so a link back up the tree
// neither loops nor repeats a folder. Yields to the event loop as it goes.
void GetSubDirectories2016(Dialogs& dialogs, QStringList& folders, bool recurse = true,
                           const SubFolderLister& lister = ListSubFolders);

// The files of folder whose names match pattern ("*.*" is every file; matching
// ignores case), hidden files included, folders not. Shaped like the 1-based array
// its callers walk: element 0 is an unused "", names are at 1..size()-1; with no
// names the result is {""}. Throws Failure when the folder cannot be listed.
QStringList ListFolderFiles(const QString& folder, const QString& pattern);

// Whether a file name matches a pattern the way ListFolderFiles matches it.
bool NameMatchesPattern(const QString& name, const QString& pattern);

// True for codes below 32, 127 to 159, and "?".
bool NameHasBadChars(const QString& name);

// True for an existing regular file (a link to one included), false for a folder
// and whenever the path cannot be looked at: the list's name for IsRegularFile.
inline bool FileExistsOnDisk(const QString& path) {
    return IsRegularFile(path);
}

}  // namespace larkspan
