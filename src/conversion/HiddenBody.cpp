#include "HiddenBody.h"

#include <QXmlStreamReader>
#include <vector>

#include "ZipPackage.h"
#include "platform/Paths.h"

namespace larkspan {
namespace {

// A section the office may hide: hidden outright, or shown on a condition,
// which the office hangs on whatever the condition says.
bool mayBeHidden(const QXmlStreamAttributes& attributes) {
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() != QLatin1String("display")) continue;
        return attribute.value() == QLatin1String("none") ||
               attribute.value() == QLatin1String("condition");
    }
    return false;
}

bool isContent(QStringView name) {
    return name == QLatin1String("p") || name == QLatin1String("h") ||
           name == QLatin1String("table");
}

struct Body {
    bool onlyHiddenSections = false;
    // Where the element that holds the outermost sections ends (the start of
    // its end tag, in characters), and the namespace of the text elements.
    qint64 endOfText = -1;
    QString textNamespace;
};

// Reads what the body holds; the reader stands on it.
Body readBody(QXmlStreamReader& xml) {
    Body body;
    // For each open element from the body down: whether it lies in a hidden
    // section, and whether it is or lies in a section.
    std::vector<bool> hidden{false};
    std::vector<bool> inSection{false};
    std::size_t textDepth = 0;
    bool sawHiddenSection = false;
    while (!xml.atEnd() && !hidden.empty()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                bool inHidden = hidden.back();
                const bool section = xml.name() == QLatin1String("section");
                if (section && !inSection.back() && textDepth == 0) {
                    textDepth = hidden.size();
                    body.textNamespace = xml.namespaceUri().toString();
                }
                if (section && mayBeHidden(xml.attributes())) {
                    inHidden = true;
                    sawHiddenSection = true;
                }
                // Anything outside a hidden section gives the office its footing.
                if (!inHidden && isContent(xml.name())) return body;
                hidden.push_back(inHidden);
                inSection.push_back(inSection.back() || section);
                break;
            }
            case QXmlStreamReader::EndElement:
                if (hidden.size() == textDepth) body.endOfText = xml.characterOffset();
                hidden.pop_back();
                inSection.pop_back();
                break;
            default:
                break;
        }
    }
    body.onlyHiddenSections = sawHiddenSection && !xml.hasError();
    return body;
}

std::optional<Body> readContent(QXmlStreamReader& xml) {
    if (!xml.readNextStartElement()) return std::nullopt;
    while (xml.readNextStartElement()) {
        // The body's text, and whatever declarations it starts with, hold no
        // paragraph that is not content.
        if (xml.name() == QLatin1String("body")) return readBody(xml);
        xml.skipCurrentElement();
    }
    return std::nullopt;
}

}  // namespace

bool IsOnlyHiddenSections(const QByteArray& contentXml) {
    QXmlStreamReader xml(contentXml);
    const std::optional<Body> body = readContent(xml);
    return body && body->onlyHiddenSections;
}

std::optional<QByteArray> WithParagraphAfterHiddenSections(const QByteArray& contentXml) {
    // Offsets are counted in characters; only UTF-8 maps them back safely.
    QXmlStreamReader xml(contentXml);
    if (xml.readNext() == QXmlStreamReader::StartDocument && !xml.documentEncoding().isEmpty() &&
        xml.documentEncoding().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const std::optional<Body> body = readContent(xml);
    if (!body || !body->onlyHiddenSections || body->endOfText < 0) return std::nullopt;
    QString text = QString::fromUtf8(contentXml);
    const qsizetype endTag = text.lastIndexOf(QLatin1String("</"), body->endOfText - 1);
    if (endTag < 0) return std::nullopt;
    // Its own default namespace: the document's prefixes need not be the usual ones.
    text.insert(endTag,
                QStringLiteral("<p xmlns=\"%1\"/>").arg(body->textNamespace.toHtmlEscaped()));
    return text.toUtf8();
}

std::optional<QByteArray> DocumentWithParagraphAfterHiddenSections(const QString& path) {
    if (!IsRegularFile(path)) return std::nullopt;
    const ZipPackage package(path);
    if (package.isValid()) {
        const std::optional<QByteArray> content = package.read("content.xml");
        if (!content) return std::nullopt;
        const std::optional<QByteArray> patched = WithParagraphAfterHiddenSections(*content);
        if (!patched) return std::nullopt;
        return package.withEntryReplaced("content.xml", *patched);
    }
    // A flat XML document starts as XML does; anything else is read no further.
    const std::optional<QByteArray> start = ReadFileBytes(path, 64);
    if (!start || !start->trimmed().startsWith("<?xml")) return std::nullopt;
    const qint64 size = FileSize(path);
    if (size < 0 || size > ZipPackage::kEntryLimit) return std::nullopt;
    const std::optional<QByteArray> whole = ReadFileBytes(path, size);
    return whole ? WithParagraphAfterHiddenSections(*whole) : std::nullopt;
}

}  // namespace larkspan
