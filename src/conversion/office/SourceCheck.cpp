#include "SourceCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "platform/Failure.h"

namespace larkspan {
namespace {

// A zip entry's local header: signature, then fields at fixed offsets.
constexpr int kLocalHeaderSize = 30;
constexpr int kMethodOffset = 8;
constexpr int kStoredSizeOffset = 18;
constexpr int kNameLengthOffset = 26;
constexpr int kExtraLengthOffset = 28;
constexpr quint16 kStored = 0;
// Longer than any mimetype a package carries.
constexpr quint32 kMaxMimeTypeLength = 200;

}  // namespace

QString PackageMimeType(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray header = file.read(kLocalHeaderSize);
    if (header.size() < kLocalHeaderSize || !header.startsWith("PK\x03\x04")) return {};
    const auto field16 = [&](int offset) {
        return qFromLittleEndian<quint16>(header.constData() + offset);
    };
    const quint16 nameLength = field16(kNameLengthOffset);
    const quint16 extraLength = field16(kExtraLengthOffset);
    const quint32 size = qFromLittleEndian<quint32>(header.constData() + kStoredSizeOffset);
    if (field16(kMethodOffset) != kStored || size > kMaxMimeTypeLength) return {};
    if (file.read(nameLength) != "mimetype") return {};
    file.skip(extraLength);
    const QByteArray type = file.read(size);
    return type.size() == static_cast<qsizetype>(size) ? QString::fromLatin1(type).trimmed()
                                                       : QString();
}

QString ForeignPackageKind(const QString& mimeType) {
    static const QStringList writer{
        QStringLiteral("application/vnd.oasis.opendocument.text"),
        QStringLiteral("application/vnd.oasis.opendocument.text-template"),
        QStringLiteral("application/vnd.sun.xml.writer"),
        QStringLiteral("application/vnd.sun.xml.writer.template"),
    };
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
    for (const auto& [marker, kind] : kinds) {
        if (mimeType.contains(QLatin1String(marker))) {
            const bool isTemplate = mimeType.endsWith(QLatin1String("-template")) ||
                                    mimeType.endsWith(QLatin1String(".template"));
            return QLatin1String(kind) + (isTemplate ? QStringLiteral(" template") : QString());
        }
    }
    return QStringLiteral("a package of type %1").arg(mimeType);
}

void CheckSourceForOffice(const QString& source) {
    const QFileInfo info(source);
    if (info.isFile() && info.size() == 0)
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
