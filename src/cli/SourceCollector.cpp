#include "SourceCollector.h"

#include "filelist/FolderIntake.h"
#include "filelist/FolderScan.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {

QString AbsolutePath(const QString& path) {
    return CleanAbsolutePath(path);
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
            take(absolute, QStringLiteral("The folder cannot be read."), "folder_unreadable");
        }
        for (const QString& folder : std::as_const(folders)) {
            try {
                // A folder met before, through another path of the command line, gave
                // its files then: counted, not taken twice.
                const bool firstTime = collectedFolders_.add(folder);
                for (const QString& file : FolderFilesToTake(folder, patterns_)) {
                    if (firstTime) take(file);
                    ++found;
                }
            } catch (const Failure&) {
                // A folder that went or closed during the scan gives nothing, as in the window.
            }
        }
    } else if (IsRegularFile(absolute)) {
        take(absolute);
        ++found;
    } else if (PathExists(absolute)) {
        take(absolute, QStringLiteral("It is neither a regular file nor a folder."), "not_a_file");
    } else {
        take(absolute, QStringLiteral("No such file or folder."), "source_missing");
    }
    return found;
}

QStringList ReadPathList(QIODevice& list) {
    QStringList paths;
    // Reads until the end, not until a pipe happens to be empty: only the end gives "".
    for (QByteArray line = list.readLine(); !line.isEmpty(); line = list.readLine()) {
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) paths << PathFromNative(line);
    }
    return paths;
}

void SourceCollector::take(const QString& path, const QString& problem, const char* code) {
    if (seen_.contains(path)) return;
    seen_.insert(path);
    sources_.push_back({path, problem, code ? QLatin1String(code) : QString()});
}

}  // namespace larkspan::cli
