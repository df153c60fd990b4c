#include "Paths.h"

#include "Failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace larkspan {
namespace {
const QChar kSeparator = u'/';

QString collapsePairs(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        if (text[i] == kSeparator && i + 1 < text.size() && text[i + 1] == kSeparator) ++i;
    }
    return result;
}
}  // namespace

QString ExtractFileName(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? path : path.mid(last + 1);
}

QString ExtractFolder(const QString& path) {
    const qsizetype last = path.lastIndexOf(kSeparator);
    return last < 0 ? QString() : path.left(last + 1);
}

QString NormalizeBackslashes(const QString& path) { return collapsePairs(path); }

bool IsFolder(const QString& path) {
    try {
        return (FileAttributes(path) & Attribute::kDirectory) != 0;
    } catch (const Failure&) {
        return false;
    }
}

bool IsFilePresent(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

int FileAttributes(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat link {};
    if (path.isEmpty() || ::lstat(native.constData(), &link) != 0) {
        const int error = errno;
        if (error == EACCES)
            throw Failure(FailureNumber::kPermissionDenied, QStringLiteral("Permission denied"));
        throw Failure(FailureNumber::kPathNotFound, QStringLiteral("Path not found"));
    }
    int attributes = 0;
    struct stat target = link;
    if (S_ISLNK(link.st_mode)) {
        attributes |= Attribute::kAlias;
        if (::stat(native.constData(), &target) != 0) target = link;
    }
    // A trailing "/" names the folder itself, not its last, empty component.
    QString name = path;
    while (name.size() > 1 && name.endsWith(u'/')) name.chop(1);
    name = ExtractFileName(name);
    const bool dotName = name.startsWith(u'.') && name != QLatin1String(".") &&
                         name != QLatin1String("..");
    if (S_ISDIR(target.st_mode)) {
        attributes |= Attribute::kDirectory;
        if (dotName) attributes |= Attribute::kHidden | Attribute::kSystem;
    } else {
        if (S_ISREG(target.st_mode)) attributes |= Attribute::kArchive;
        if (dotName) attributes |= Attribute::kHidden;
    }
    if (::access(native.constData(), W_OK) != 0) attributes |= Attribute::kReadOnly;
    return attributes;
}

QString GetDesktopFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir::isAbsolutePath(desktop))
        throw Failure(FailureNumber::kInvalidArgument,
                      QStringLiteral("Invalid procedure call or argument: the desktop folder "
                                     "cannot be found"));
    while (desktop.size() > 1 && desktop.endsWith(kSeparator)) desktop.chop(1);
    return desktop == QLatin1String("/") ? desktop : desktop + kSeparator;
}

}  // namespace larkspan
