#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace larkspan {

// What the folder intakes leave out of a listed folder: names starting with "~"
// (the office's lock and backup files) and files whose attributes are exactly
// hidden + archive (dot-files here). FolderFileIsAddable throws Failure when the
// file's attributes cannot be read.
bool FolderNameIsSkipped(const QString& name);
bool FolderFileIsAddable(const QString& path);

// The files a folder intake takes from one scanned folder (as GetSubDirectories2016
// lists it, with or without its trailing "/"): in name order, those matching any of
// the patterns ("*.odt"; matching ignores case), without the skipped ones. A file
// that goes while it is looked at is left out; `pace` runs before each name.
// Throws Failure when the folder cannot be listed.
QStringList FolderFilesToTake(const QString& folder, const QStringList& patterns,
                              const std::function<void()>& pace = {});

}  // namespace larkspan
