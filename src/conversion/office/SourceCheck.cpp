/*
 * Refuses, before any office is asked, a source that would come out as a wrong output.
 * CheckSourceForOffice throws a Failure for a regular file of zero bytes, and then for a package
 * whose mimetype ForeignPackageKind names as something other than a Writer text document or
 * template. ForeignPackageKind finds a fixed marker inside the mimetype and adds " template" when
 * the type ends in a template suffix.
 */
#include "SourceCheck.h"

#include "conversion/ZipPackage.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan {

QString ForeignPackageKind(const QString& mimeType) {
    static const QStringList writer{
        QStringLiteral("application/vnd.oasis.opendocument.text"),
        QStringLiteral("application/vnd.oasis.opendocument.text-template"),
        QStringLiteral("application/vnd.sun.xml.writer"),
        QStringLiteral("application/vnd.sun.xml.writer.template"),
    };
    // An empty mimetype means the source has nothing to tell, so it passes just as a Writer one
    // does.
    if (mimeType.isEmpty() || writer.contains(mimeType)) return {};
    static const std::pair<const char*, const char*> kinds[] = {
        {"opendocument.spreadsheet", "a spreadsheet"},
        {"sun.xml.calc", "a spreadsheet"},
        {"opendocument.presentation", "a presentation"},
        {"sun.xml.impress", "a presentation"},
        {"opendocument.graphics", "a drawing"},
        {"sun.xml.draw", "a drawing"},
        {"opendocument.chart", "a chart"},
        {"sun.xml.chart", "a chart"},
        {"opendocument.formula", "a formula"},
        {"sun.xml.math", "a formula"},
        {"opendocument.base", "a database"},
        {"opendocument.database", "a database"},
        {"opendocument.text-master", "a master document"},
        {"sun.xml.writer.global", "a master document"},
        {"opendocument.text-web", "a web page template"},
        {"opendocument.image", "an image"},
    };
    // The first marker that matches wins. For example,
    // "application/vnd.oasis.opendocument.spreadsheet-template" holds "opendocument.spreadsheet"
    // and ends in "-template", which gives "a spreadsheet template".
    for (const auto& [marker, kind] : kinds) {
        if (mimeType.contains(QLatin1String(marker))) {
            const bool isTemplate = mimeType.endsWith(QLatin1String("-template")) ||
                                    mimeType.endsWith(QLatin1String(".template"));
            return QLatin1String(kind) + (isTemplate ? QStringLiteral(" template") : QString());
        }
    }
    // A mimetype that matches no marker and is not Writer's is still refused, and the message
    // names it as it stands.
    return QStringLiteral("a package of type %1").arg(mimeType);
}

void CheckSourceForOffice(const QString& source) {
    // Only a regular file is sized, so the zero-byte test cannot catch a folder or something else
    // with no size.
    if (IsRegularFile(source) && FileSize(source) == 0)
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The document %1 is empty.").arg(source));
    const QString mimeType = PackageMimeType(source);
    const QString kind = ForeignPackageKind(mimeType);
    if (!kind.isEmpty())
        throw Failure(FailureNumber::kAutomationError,
                      QStringLiteral("The document %1 is no Writer text document: it is %2 (%3).")
                          .arg(source, kind, mimeType));
}

}  // namespace larkspan
