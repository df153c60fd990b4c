/*
 * Builds OpenDocument zip packages byte by byte for the tests. ZipWriter appends each local header
 * and its data in the order given; on save it writes the central directory and the end record
 * after them. An entry is either stored as given or deflated by deflated, which streams
 * content.xml through zlib so writePackage can pad it with many spaces without holding them in
 * memory. writeZipPackage and writeTextPackage write only stored entries. writeText and
 * writeStyledText wrap the given styles, body and settings into content.xml and settings.xml
 * before calling them. Every header carries a time of zero and a fixed date, so the bytes depend
 * only on the inputs.
 */
#include <zlib.h>

#include <QFile>
#include <QtEndian>
#include <vector>

#include "OfficeTestSupport.h"

namespace larkspan::officetest {
namespace {

// The body given to writePackage goes between this and kContentEnd. Only the office, text and
// table namespaces are declared, so a body may use only those prefixes.
const QByteArray kContentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "office:version=\"1.2\"><office:body>";
const QByteArray kContentEnd = "</office:body></office:document-content>";

// Zip fields are little-endian whatever the host; qToLittleEndian writes the bytes in that order.
void append16(QByteArray& bytes, quint16 value) {
    char field[2];
    qToLittleEndian(value, field);
    bytes.append(field, 2);
}

void append32(QByteArray& bytes, quint32 value) {
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

// Describes one member as both of its headers do. method 0 means stored and Z_DEFLATED means
// deflate. size is the uncompressed length, and offset is where the local header starts in the
// file.
struct Entry {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// The local header has 30 fixed bytes and the central one 46. After the extra-field length, the
// central header adds comment, disk, attributes and the local header's offset. Both end with the
// name, so the local header for "mimetype" is 30 + 8 = 38 bytes.
QByteArray header(const Entry& entry, bool central) {
    QByteArray bytes;
    append32(bytes, central ? 0x02014b50 : 0x04034b50);
    if (central) append16(bytes, 20);  // made by
    append16(bytes, 20);               // needed to extract
    append16(bytes, 0);                // flags
    append16(bytes, entry.method);
    append16(bytes, 0);     // time
    append16(bytes, 0x21);  // date: 1980-01-01
    append32(bytes, entry.crc);
    append32(bytes, entry.compressedSize);
    append32(bytes, entry.size);
    append16(bytes, static_cast<quint16>(entry.name.size()));
    append16(bytes, 0);  // extra
    if (central) {
        append16(bytes, 0);  // comment
        append16(bytes, 0);  // disk
        append16(bytes, 0);  // internal attributes
        append32(bytes, 0);  // external attributes
        append32(bytes, entry.offset);
    }
    return bytes + entry.name;
}

// Deflates the parts, the middle one being `padding` spaces made as they go.
Entry deflated(const QByteArray& name, const QByteArray& start, qint64 padding,
               const QByteArray& end, QByteArray& data) {
    // A negative window-bits value makes zlib write raw deflate data with no zlib header or
    // checksum, which is the form zip stores.
    Entry entry{name, Z_DEFLATED};
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // One 64 KiB output buffer is reused for every deflate call.
    QByteArray out(1 << 16, Qt::Uninitialized);
    // crc32 with a null buffer gives the starting value. Each chunk then extends it, so the final
    // CRC covers start, padding and end in that order.
    uLong crc = crc32(0, nullptr, 0);
    auto feed = [&](const QByteArray& chunk, int flush) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()),
                    static_cast<uInt>(chunk.size()));
        entry.size += static_cast<quint32>(chunk.size());
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        stream.avail_in = static_cast<uInt>(chunk.size());
        // A full output buffer means deflate may have more to give, so the loop repeats until a
        // call leaves room in out.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            data.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    feed(start, Z_NO_FLUSH);
    // The padding is fed in 1 MiB pieces, the last one cut to what remains. A padding of 2,500,000
    // feeds 1,048,576, then 1,048,576, then 402,848 spaces.
    const QByteArray spaces(1 << 20, ' ');
    for (qint64 left = padding; left > 0; left -= spaces.size())
        feed(left >= spaces.size() ? spaces : spaces.left(left), Z_NO_FLUSH);
    feed(end, Z_FINISH);
    deflateEnd(&stream);
    entry.crc = static_cast<quint32>(crc);
    return entry;
}

// A zip archive, entry by entry in the order given.
class ZipWriter {
public:
    // offset is the length of file_ before this header, so the first entry sits at 0. data must
    // already be in the entry's method; its length becomes compressedSize.
    void add(Entry entry, const QByteArray& data) {
        entry.compressedSize = static_cast<quint32>(data.size());
        entry.offset = static_cast<quint32>(file_.size());
        file_ += header(entry, false) + data;
        entries_.push_back(entry);
    }
    // Method 0 keeps the bytes as they are, so compressedSize, set in add, equals size.
    void addStored(const QByteArray& name, const QByteArray& data) {
        add(Entry{name, 0,
                  static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(data.constData()),
                                             static_cast<uInt>(data.size()))),
                  0, static_cast<quint32>(data.size())},
            data);
    }
    // Working on a copy leaves the writer unchanged, so save can run again. Example: one stored
    // "mimetype" entry of 39 bytes takes 38 + 39 = 77 bytes, so the directory starts at 77 and is
    // 46 + 8 = 54 bytes long.
    bool save(const QString& path) const {
        QByteArray file = file_;
        const quint32 directory = static_cast<quint32>(file.size());
        for (const Entry& entry : entries_) file += header(entry, true);
        const quint32 directorySize = static_cast<quint32>(file.size()) - directory;
        // The end record holds disk numbers 0 and 0, the entry count on this disk and in total,
        // the directory's size and offset, and an empty comment.
        append32(file, 0x06054b50);
        append16(file, 0);
        append16(file, 0);
        append16(file, static_cast<quint16>(entries_.size()));
        append16(file, static_cast<quint16>(entries_.size()));
        append32(file, directorySize);
        append32(file, directory);
        append16(file, 0);
        QFile out(path);
        // Gives false if the file cannot be opened or not every byte was written.
        return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
    }

private:
    QByteArray file_;
    std::vector<Entry> entries_;
};

}  // namespace

QByteArray textBody(const QByteArray& paragraph) {
    return "<office:text><text:p>" + paragraph + "</text:p></office:text>";
}

QByteArray spreadsheetBody(const QByteArray& cell) {
    return "<office:spreadsheet><table:table table:name=\"Sheet1\"><table:table-row>"
           "<table:table-cell><text:p>" +
           cell +
           "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>";
}

// The mimetype entry goes first and is stored, then the manifest and content.xml, both deflated.
// Only content.xml gets padding.
void writePackage(const QString& path, const QByteArray& mimeType, const QByteArray& body,
                  qint64 padding) {
    ZipWriter zip;
    zip.addStored("mimetype", mimeType);
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"" +
        mimeType +
        "\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/></manifest:manifest>";
    QByteArray data;
    zip.add(deflated("META-INF/manifest.xml", manifest, 0, {}, data), data);
    // The padding goes inside the body's last element.
    const qsizetype split = body.lastIndexOf("</text:p>");
    // deflated appends to data, so data must be emptied before it takes the second entry.
    data.clear();
    // The body is split before its last "</text:p>". textBody("hi") gives
    // "<office:text><text:p>hi", then the padding, then "</text:p></office:text>".
    zip.add(deflated("content.xml", kContentStart + body.left(split), padding,
                     body.mid(split) + kContentEnd, data),
            data);
    zip.save(path);
}

// Entry names are written as UTF-8. Every entry is stored uncompressed, in vector order, so the
// caller's first entry lands at offset 0.
bool writeZipPackage(const QString& path,
                     const std::vector<std::pair<QString, QByteArray>>& entries) {
    ZipWriter zip;
    for (const auto& [name, data] : entries) zip.addStored(name.toUtf8(), data);
    return zip.save(path);
}

const QByteArray kTextManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
    "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
    "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";

// The entries are written in the order mimetype, manifest, styles.xml, content.xml.
bool writeTextPackage(const QString& path, const QByteArray& content, const QByteArray& styles) {
    return writeZipPackage(
        path, {{"mimetype", "application/vnd.oasis.opendocument.text"},
               {"META-INF/manifest.xml",
                QByteArray(kTextManifest)
                    .replace("</manifest:manifest>",
                             "<manifest:file-entry manifest:full-path=\"styles.xml\" "
                             "manifest:media-type=\"text/xml\"/></manifest:manifest>")},
               {"styles.xml", styles},
               {"content.xml", content}});
}

// content.xml declares more namespaces than kContentStart (style, fo, draw, svg, xlink), so the
// given automatic styles and body may use those prefixes.
void writeText(const QString& path, const QByteArray& automaticStyles, const QByteArray& body,
               const QByteArray& settings) {
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "office:version=\"1.2\"><office:automatic-styles>" +
        automaticStyles + "</office:automatic-styles><office:body><office:text>" + body +
        "</office:text></office:body></office:document-content>";
    // The manifest names settings.xml only when settings are given, matching whether the entry is
    // added below.
    std::vector<std::pair<QString, QByteArray>> entries{
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"META-INF/manifest.xml",
         settings.isEmpty()
             ? kTextManifest
             : QByteArray(kTextManifest)
                   .replace("</manifest:manifest>",
                            "<manifest:file-entry manifest:full-path=\"settings.xml\" "
                            "manifest:media-type=\"text/xml\"/></manifest:manifest>")},
        {"content.xml", content}};
    // All given items go into the one config-item-set named ooo:configuration-settings.
    if (!settings.isEmpty())
        entries.emplace_back(
            "settings.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-settings "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
            // The office reads the set's name as a qualified name.
            "xmlns:ooo=\"http://openoffice.org/2004/office\" "
            "office:version=\"1.2\"><office:settings><config:config-item-set "
            "config:name=\"ooo:configuration-settings\">" +
                settings +
                "</config:config-item-set></office:settings></office:document-settings>");
    // ASSERT_TRUE returns only from this function, so the caller must check HasFatalFailure to
    // stop.
    ASSERT_TRUE(officetest::writeZipPackage(path, entries));
}

// A text document whose body is `body`, with one paragraph style "S" of the
// paragraph and text properties given, and the office's settings given.
void writeStyledText(const QString& path, const QByteArray& properties, const QByteArray& body,
                     const QByteArray& textProperties, const QByteArray& settings) {
    // Both property elements are always written, even when empty. properties fo:break-after="page"
    // gives <style:paragraph-properties fo:break-after="page"/>.
    writeText(
        path,
        "<style:style style:name=\"S\" style:family=\"paragraph\"><style:paragraph-properties " +
            properties + "/><style:text-properties " + textProperties + "/></style:style>",
        body, settings);
}

// Numbering from 0 makes each paragraph's text differ: a count of 3 gives paragraphs 0, 1 and 2,
// and a count of 0 or less gives an empty array.
QByteArray styledParagraphs(int count) {
    QByteArray paragraphs;
    for (int i = 0; i < count; ++i)
        paragraphs += "<text:p text:style-name=\"S\">paragraph " + QByteArray::number(i) +
                      " of a page that a reader compares with its Word file</text:p>";
    return paragraphs;
}

}  // namespace larkspan::officetest
