#include "HiddenBody.h"

#include <QXmlStreamReader>
#include <vector>

#include "ZipPackage.h"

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

// Reads what the body holds; the reader stands on it.
bool bodyIsOnlyHiddenSections(QXmlStreamReader& xml) {
    // For each open element below the text: whether it lies in a hidden section.
    std::vector<bool> hidden{false};
    bool sawHiddenSection = false;
    while (!xml.atEnd() && !hidden.empty()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                bool inHidden = hidden.back();
                if (xml.name() == QLatin1String("section") && mayBeHidden(xml.attributes())) {
                    inHidden = true;
                    sawHiddenSection = true;
                }
                // Anything outside a hidden section gives the office its footing.
                if (!inHidden && isContent(xml.name())) return false;
                hidden.push_back(inHidden);
                break;
            }
            case QXmlStreamReader::EndElement:
                hidden.pop_back();
                break;
            default:
                break;
        }
    }
    return sawHiddenSection && !xml.hasError();
}

}  // namespace

bool IsOnlyHiddenSections(const QByteArray& contentXml) {
    QXmlStreamReader xml(contentXml);
    if (!xml.readNextStartElement()) return false;
    while (xml.readNextStartElement()) {
        // The body's text, and whatever declarations it starts with, hold no
        // paragraph that is not content.
        if (xml.name() == QLatin1String("body")) return bodyIsOnlyHiddenSections(xml);
        xml.skipCurrentElement();
    }
    return false;
}

bool HasOnlyHiddenSections(const QString& path) {
    const ZipPackage package(path);
    if (!package.isValid()) return false;
    const std::optional<QByteArray> content = package.read("content.xml");
    return content && IsOnlyHiddenSections(*content);
}

}  // namespace larkspan
