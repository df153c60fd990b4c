/*
 * Tokens are turned back into markup in a UTF-8 copy: each token is rendered as text into
 * `pending_`, and `flush()` moves that text as UTF-8 bytes into the caller's array. A start tag is
 * left open (`startOpen_`) until the next token shows whether the element is empty. Text and
 * attribute values are escaped differently, so that a reader of the copy gets the same characters
 * back.
 */
#include "XmlCopy.h"

namespace larkspan {
namespace {

// In an attribute, a literal quote, line feed or tab would end the value or be turned into a space
// by the reader, so they become references. In text they stay as they are.
void appendEscaped(QString& out, QStringView text, bool attribute) {
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QLatin1String("&amp;");
                break;
            case '<':
                out += QLatin1String("&lt;");
                break;
            case '>':
                out += QLatin1String("&gt;");
                break;
            // A reader folds a line end written as it is; these keep what was read.
            case '\r':
                out += QLatin1String("&#13;");
                break;
            case '"':
                out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
                break;
            case '\n':
                out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
                break;
            case '\t':
                out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

// An end tag met while its start tag is still open means nothing came between, so `<a></a>` is
// copied as `<a/>`. Any other token first closes the waiting start tag with '>'.
void XmlCopy::take(const QXmlStreamReader& xml) {
    const QXmlStreamReader::TokenType token = xml.tokenType();
    if (token == QXmlStreamReader::EndElement && startOpen_) {
        pending_ += QLatin1String("/>");
        startOpen_ = false;
        return;
    }
    closeStart();
    if (token == QXmlStreamReader::StartElement) return openStart(xml);
    if (token == QXmlStreamReader::EndElement)
        pending_ += QLatin1String("</") + xml.qualifiedName().toString() + u'>';
    else
        appendOther(xml);
}

// Closing the waiting start tag first makes the added element a child of the element still open.
void XmlCopy::addElement(QStringView name, const QString& space) {
    closeStart();
    pending_ += u'<' + name.toString() + QLatin1String(" xmlns=\"");
    appendEscaped(pending_, space, true);
    pending_ += QLatin1String("\"/>");
}

// Text moves only at the end or once 64 × 1024 characters have gathered, so the returned size can
// lag behind what was taken. Without a final `flush(true)`, the tail stays in `pending_`.
qint64 XmlCopy::flush(bool atEnd) {
    if (atEnd || pending_.size() >= 64 * 1024) {
        out_ += pending_.toUtf8();
        pending_.clear();
    }
    return out_.size();
}

void XmlCopy::closeStart() {
    if (startOpen_) pending_ += u'>';
    startOpen_ = false;
}

// Namespace declarations are written before the attributes. Setting `startOpen_` leaves the choice
// between '>' and "/>" to the next `take()`.
void XmlCopy::openStart(const QXmlStreamReader& xml) {
    pending_ += u'<' + xml.qualifiedName().toString();
    for (const QXmlStreamNamespaceDeclaration& space : xml.namespaceDeclarations()) {
        pending_ += QLatin1String(" xmlns");
        if (!space.prefix().isEmpty()) pending_ += u':' + space.prefix().toString();
        pending_ += QLatin1String("=\"");
        appendEscaped(pending_, space.namespaceUri(), true);
        pending_ += u'"';
    }
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        // One the document's type gives is given again by the same type.
        if (attribute.isDefault()) continue;
        pending_ += u' ' + attribute.qualifiedName().toString() + QLatin1String("=\"");
        appendEscaped(pending_, attribute.value(), true);
        pending_ += u'"';
    }
    startOpen_ = true;
}

void XmlCopy::appendOther(const QXmlStreamReader& xml) {
    switch (xml.tokenType()) {
        case QXmlStreamReader::StartDocument:
            // What it is written in now; a document without a declaration was
            // UTF-8 or said its encoding with a byte-order mark, which the copy
            // no longer has.
            if (xml.documentVersion().isEmpty()) break;
            pending_ += QLatin1String("<?xml version=\"") + xml.documentVersion().toString() +
                        QLatin1String("\" encoding=\"UTF-8\"") +
                        (xml.isStandaloneDocument() ? QLatin1String(" standalone=\"yes\"")
                                                    : QLatin1String("")) +
                        QLatin1String("?>");
            break;
        // CDATA is copied raw between its markers, since its content needs no escaping.
        case QXmlStreamReader::Characters:
            if (xml.isCDATA())
                pending_ +=
                    QLatin1String("<![CDATA[") + xml.text().toString() + QLatin1String("]]>");
            else
                appendEscaped(pending_, xml.text(), false);
            break;
        case QXmlStreamReader::Comment:
            pending_ += QLatin1String("<!--") + xml.text().toString() + QLatin1String("-->");
            break;
        case QXmlStreamReader::ProcessingInstruction:
            pending_ += QLatin1String("<?") + xml.processingInstructionTarget().toString();
            if (!xml.processingInstructionData().isEmpty())
                pending_ += u' ' + xml.processingInstructionData().toString();
            pending_ += QLatin1String("?>");
            break;
        // The reader's text for the DTD is the whole document type declaration, appended
        // unchanged.
        case QXmlStreamReader::DTD:
            pending_ += xml.text();
            break;
        // Written back by name, so an entity the reader did not expand is not expanded in the copy
        // either.
        case QXmlStreamReader::EntityReference:
            pending_ += u'&' + xml.name().toString() + u';';
            break;
        // Any other token type adds nothing to the copy.
        default:
            break;
    }
}

}  // namespace larkspan
