#include "SourceCollector.h"

#include <QDir>
#include <QFileInfo>

#include "filelist/FolderIntake.h"
#include "filelist/FolderScan.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {

QString AbsolutePath(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

SourceCollector::SourceCollector(Dialogs& dialogs, const QStringList& extensions)
    : dialogs_(dialogs) {
    // The intake's own patterns: "*" stands for every file, as in the window.
    for (const QString& extension : extensions)
        patterns_ << (extension == QLatin1String("*") ? QStringLiteral("*.*")
                                                      : QStringLiteral("*.") + extension);
}

int SourceCollector::add(const QString& path) {
    const QString absolute = AbsolutePath(path);
    int found = 0;
    if (IsFolder(absolute)) {
        const QString top = absolute.endsWith(u'/') ? absolute : absolute + u'/';
        QStringList folders{top};
        GetSubDirectories2016(dialogs_, folders, true);
        // The scan drops a folder it cannot read.
        if (!folders.contains(top)) {
            take(absolute, QStringLiteral("The folder cannot be read."));
        }
        for (const QString& folder : std::as_const(folders)) {
            try {
                for (const QString& file : FolderFilesToTake(folder, patterns_)) {
                    take(file);
                    ++found;
                }
            } catch (const Failure&) {
                // A folder that went or closed during the scan gives nothing, as in the window.
            }
        }
    } else if (FileExistsOnDisk(absolute)) {
        take(absolute);
        ++found;
    } else if (QFileInfo::exists(absolute)) {
        take(absolute, QStringLiteral("It is neither a regular file nor a folder."));
    } else {
        take(absolute, QStringLiteral("No such file or folder."));
    }
    return found;
}

void SourceCollector::take(const QString& path, const QString& problem) {
    if (seen_.contains(path)) return;
    seen_.insert(path);
    sources_.push_back({path, problem});
}

}  // namespace larkspan::cli
