#include "OutputFormat.h"

#include <array>
#include <limits>

#include "ZipPackage.h"
#include "platform/Paths.h"
#include "word97/Word97Reader.h"

namespace larkspan {
namespace {

QByteArray readAll(const QString& path) {
    return ReadFileBytes(path, std::numeric_limits<qint64>::max()).value_or(QByteArray());
}

const std::array<OutputFormat, 5>& formats() {
    // What each format is reshaped for is what a plain export to it was measured
    // to drop. An RTF file holds a table of 100 columns, a Word file of either
    // kind 63. A Word 2007 file keeps a frame inside a frame (as text boxes side
    // by side) and a list that starts again. A Word 97 file also lays out lines
    // with the font's extra leading, breaks pages inside table cells and drops
    // the look of the links in a table of contents and the rules of headers,
    // sets space above a paragraph at the top of a page and the last line of a
    // paragraph as any other, prints placeholders and sets a picture in a frame
    // beside the text of its paragraph.
    constexpr Reshaping kWord97{
        true, true, kWordTableColumns, true, true, true, true, true, true, true, true, true};
    constexpr Reshaping kRtf{true, true, 0, true};
    constexpr Reshaping kWord2007{false, true, kWordTableColumns, false};
    static const std::array<OutputFormat, 5> table{{
        {QStringLiteral("doc"), QStringLiteral("MS Word 97"), QStringLiteral("doc"),
         QStringLiteral("Word 97"), IsWord97Document, QStringLiteral("MS Word 97"), kWord97,
         ReadWord97},
        {QStringLiteral("docx"), QStringLiteral("MS Word 2007 XML"), QStringLiteral("docx"),
         QStringLiteral("Word 2007-365"), IsWordXmlDocument, QStringLiteral("MS Word 2007 XML"),
         kWord2007},
        {QStringLiteral("rtf"), QStringLiteral("Rich Text Format"), QStringLiteral("rtf"),
         QStringLiteral("Rich Text"), IsRtfDocument, QStringLiteral("Rich Text Format"), kRtf},
        {QStringLiteral("odt"), QStringLiteral("writer8"), QStringLiteral("odt"),
         QStringLiteral("OpenDocument text"), IsOpenDocumentText, QStringLiteral("writer8"),
         Reshaping()},
        {QStringLiteral("pdf"), QStringLiteral("writer_pdf_Export"), QStringLiteral("pdf"),
         QStringLiteral("PDF"), IsPdfDocument, QString(), Reshaping()},
    }};
    return table;
}

}  // namespace

const OutputFormat& Word97Format() {
    return formats().front();
}

const OutputFormat* FindOutputFormat(const QString& name) {
    for (const OutputFormat& format : formats())
        if (format.name == name) return &format;
    return nullptr;
}

const OutputFormat* FindOutputFormatByFilter(const QString& filter) {
    for (const OutputFormat& format : formats())
        if (format.filter == filter) return &format;
    return nullptr;
}

QStringList OutputFormatNames() {
    QStringList names;
    for (const OutputFormat& format : formats()) names << format.name;
    return names;
}

bool IsWord97Document(const QString& path) {
    static const QByteArray ole2Signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray streamName("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
    const QByteArray bytes = readAll(path);
    return bytes.startsWith(ole2Signature) && bytes.contains(streamName);
}

bool IsWordXmlDocument(const QString& path) {
    const ZipPackage package(path);
    if (!package.isValid()) return false;
    const auto types = package.read("[Content_Types].xml");
    return types &&
           types->contains(
               "application/vnd.openxmlformats-officedocument.wordprocessingml."
               "document.main+xml") &&
           types->contains("/word/document.xml") && package.read("word/document.xml");
}

bool IsOpenDocumentText(const QString& path) {
    // The mimetype entry comes first and unpacked, so that a reader of the first
    // bytes can tell the type.
    return PackageMimeType(path) == QLatin1String("application/vnd.oasis.opendocument.text") &&
           ZipPackage(path).read("content.xml");
}

bool IsRtfDocument(const QString& path) {
    const QByteArray bytes = readAll(path);
    // A file cut short loses its closing brace.
    return bytes.startsWith("{\\rtf") && bytes.trimmed().endsWith('}');
}

bool IsPdfDocument(const QString& path) {
    const QByteArray bytes = readAll(path);
    return bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF");
}

}  // namespace larkspan
