#pragma once

#include <QIODevice>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "filelist/FolderScan.h"

namespace larkspan {
class Dialogs;
}

namespace larkspan::cli {

// A source of the batch: its absolute path, and why it cannot be converted when
// that is known before any office sees it.
struct CollectedSource {
    QString path;
    QString problem;
    // The problem's key in ErrorCodes().
    QString code;
};

// Gathers the batch's sources from the paths of the command line. A file is taken
// as it is; a folder is scanned like the window's "Add All" intake (breadth first,
// the same skips) for the given extensions. A source met twice is taken once, and
// so is a real folder reached through several paths.
class SourceCollector {
public:
    SourceCollector(Dialogs& dialogs, const QStringList& extensions);

    // Answers how many files the path named or held, those taken before included.
    int add(const QString& path);

    const std::vector<CollectedSource>& sources() const { return sources_; }

private:
    void take(const QString& path, const QString& problem = {}, const char* code = nullptr);

    Dialogs& dialogs_;
    QStringList patterns_;
    QSet<QString> seen_;
    RealFolders collectedFolders_;
    std::vector<CollectedSource> sources_;
};

// The paths of a list, one a line, each kept byte for byte; blank lines are left out.
QStringList ReadPathList(QIODevice& list);

// The path made absolute against the current folder, "." and ".." resolved by name.
QString AbsolutePath(const QString& path);

}  // namespace larkspan::cli
