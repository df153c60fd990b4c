#include "OutputFormat.h"

#include <zlib.h>

#include <QFile>
#include <QtEndian>
#include <array>
#include <optional>

namespace larkspan {
namespace {

// The zip packages of docx and odt, read as far as their checks need: the
// central directory's names, and one entry's bytes.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) bytes_ = file.readAll();
        valid_ = readDirectory();
    }

    bool isValid() const { return valid_; }
    // The name of the entry stored first, where a package's mimetype must be.
    QByteArray firstName() const {
        if (u32(0) != kLocalHeader || !fits(0, 30)) return {};
        return bytes_.mid(30, u16(26));
    }
    bool contains(const QByteArray& name) const { return find(name) != nullptr; }
    // The entry's bytes; nullopt when it is missing or does not inflate whole.
    std::optional<QByteArray> read(const QByteArray& name) const;

private:
    struct Entry {
        QByteArray name;
        quint16 method = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    static constexpr quint32 kLocalHeader = 0x04034b50;
    static constexpr quint32 kDirectoryHeader = 0x02014b50;
    static constexpr quint32 kDirectoryEnd = 0x06054b50;

    bool fits(qsizetype at, qsizetype length) const {
        return at >= 0 && length >= 0 && at + length <= bytes_.size();
    }
    quint16 u16(qsizetype at) const {
        return fits(at, 2) ? qFromLittleEndian<quint16>(bytes_.constData() + at) : 0;
    }
    quint32 u32(qsizetype at) const {
        return fits(at, 4) ? qFromLittleEndian<quint32>(bytes_.constData() + at) : 0;
    }
    const Entry* find(const QByteArray& name) const {
        for (const Entry& entry : entries_)
            if (entry.name == name) return &entry;
        return nullptr;
    }
    bool readDirectory();

    QByteArray bytes_;
    std::vector<Entry> entries_;
    bool valid_ = false;
};

bool ZipPackage::readDirectory() {
    // The directory's end record is the last thing in the file, before a comment.
    qsizetype end = -1;
    for (qsizetype at = bytes_.size() - 22; at >= 0 && at >= bytes_.size() - 22 - 0xffff; --at) {
        if (u32(at) == kDirectoryEnd) {
            end = at;
            break;
        }
    }
    if (end < 0) return false;
    const int count = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (int i = 0; i < count; ++i) {
        if (u32(at) != kDirectoryHeader || !fits(at, 46)) return false;
        Entry entry;
        entry.method = u16(at + 10);
        entry.packedSize = u32(at + 20);
        entry.size = u32(at + 24);
        const int nameLength = u16(at + 28);
        entry.offset = u32(at + 42);
        if (!fits(at + 46, nameLength)) return false;
        entry.name = bytes_.mid(at + 46, nameLength);
        entries_.push_back(entry);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return count > 0;
}

std::optional<QByteArray> ZipPackage::read(const QByteArray& name) const {
    const Entry* entry = find(name);
    if (!entry || u32(entry->offset) != kLocalHeader) return std::nullopt;
    const qsizetype data = entry->offset + 30 + u16(entry->offset + 26) + u16(entry->offset + 28);
    if (!fits(data, entry->packedSize)) return std::nullopt;
    if (entry->method == 0) {
        if (entry->packedSize != entry->size) return std::nullopt;
        return bytes_.mid(data, entry->size);
    }
    if (entry->method != Z_DEFLATED) return std::nullopt;
    QByteArray out(static_cast<qsizetype>(entry->size), Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits: a raw deflate stream, as zip entries hold.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes_.constData() + data));
    stream.avail_in = entry->packedSize;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = entry->size;
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == entry->size;
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const std::array<OutputFormat, 5>& formats() {
    static const std::array<OutputFormat, 5> table{{
        {QStringLiteral("doc"), QStringLiteral("MS Word 97"), QStringLiteral("doc"),
         QStringLiteral("Word 97"), IsWord97Document},
        {QStringLiteral("docx"), QStringLiteral("MS Word 2007 XML"), QStringLiteral("docx"),
         QStringLiteral("Word 2007-365"), IsWordXmlDocument},
        {QStringLiteral("rtf"), QStringLiteral("Rich Text Format"), QStringLiteral("rtf"),
         QStringLiteral("Rich Text"), IsRtfDocument},
        {QStringLiteral("odt"), QStringLiteral("writer8"), QStringLiteral("odt"),
         QStringLiteral("OpenDocument text"), IsOpenDocumentText},
        {QStringLiteral("pdf"), QStringLiteral("writer_pdf_Export"), QStringLiteral("pdf"),
         QStringLiteral("PDF"), IsPdfDocument},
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
    const ZipPackage package(path);
    // The mimetype entry comes first and unpacked, so that a reader of the first
    // bytes can tell the type.
    return package.isValid() && package.firstName() == "mimetype" &&
           package.read("mimetype") == QByteArray("application/vnd.oasis.opendocument.text") &&
           package.read("content.xml");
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
