#include "OfficeSourceUrl.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "OfficeTexts.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// The links made for sources whose names are not UTF-8, in a folder of this process.
struct SourceLinks {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> folder;
    // Source path to link path.
    QHash<QString, QString> made;
};

SourceLinks& sourceLinks() {
    static SourceLinks links;
    return links;
}

// A lone surrogate that stands for a byte that is not UTF-8 (see PathFromNative).
bool isEscape(QChar c) {
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

// A new link to `source` in its own folder, which keeps the source's readable
// name with U+FFFD for each odd byte; "" when it cannot be made.
QString makeLink(SourceLinks& links, const QString& source) {
    if (!links.folder)
        links.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                       QStringLiteral("/larkspan-links-XXXXXX"));
    const QString folder = links.folder->filePath(QString::number(links.made.size() + 1));
    QString name = ExtractFileName(source);
    std::replace_if(name.begin(), name.end(), isEscape, QChar(QChar::ReplacementCharacter));
    const QString link = folder + u'/' + name;
    if (!links.folder->isValid() || MakeFolders(folder) != 0 || MakeSymbolicLink(source, link) != 0)
        return {};
    return link;
}

}  // namespace

QString OfficeSourceUrl(const QString& path) {
    const QString absolute = AbsoluteFilePath(path);
    if (std::none_of(absolute.begin(), absolute.end(), isEscape)) return FileUrl(absolute);

    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    QString link = links.made.value(absolute);
    if (link.isEmpty()) {
        link = makeLink(links, absolute);
        if (link.isEmpty()) throw Failure(FailureNumber::kBadFileName, BadFileNameText(absolute));
        links.made.insert(absolute, link);
    }
    return FileUrl(link);
}

QString SourceLinksFolder() {
    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    return links.folder ? links.folder->path() : QString();
}

void RemoveSourceLinks() noexcept {
    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    links.made.clear();
    links.folder.reset();
}

QString ShownPath(const QString& url) {
    const QString path = PathFromFileUrl(QUrl(url));
    if (path.isEmpty()) return url;
    SourceLinks& links = sourceLinks();
    const QMutexLocker lock(&links.mutex);
    const QString source = links.made.key(path);
    return source.isEmpty() ? path : source;
}

}  // namespace larkspan
