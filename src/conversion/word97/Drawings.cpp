/*
 * Counts the pictures, text boxes and other shapes in a table stream's drawing records, which nest
 * as containers behind 8-byte headers. CountDrawings skips the leading group record, then hands
 * each drawing to walk, which descends into containers and passes each shape container to
 * countShape. recordAt bounds every record by its container, so an overrunning length throws
 * Damaged.
 */
#include "Drawings.h"

#include "Word97Bytes.h"
#include "conversion/office/OfficeLimits.h"

namespace larkspan::word97 {
namespace {

// A header is a 16-bit word (version in its low 4 bits, instance in the high 12), a 16-bit type,
// and a 32-bit content length.
constexpr qint64 kRecordHeader = 8;
// A record whose version is this holds records.
constexpr int kContainerVersion = 0xF;
constexpr quint16 kShapeContainer = 0xF004;
constexpr quint16 kShapeRecord = 0xF00A;
constexpr quint16 kPropertiesRecord = 0xF00B;
// A shape's flags.
constexpr quint32 kGroup = 0x1;
constexpr quint32 kPatriarch = 0x4;
constexpr quint32 kDeleted = 0x8;
constexpr quint32 kOleShape = 0x10;
constexpr quint32 kBackground = 0x400;
constexpr int kTextBoxType = 202;
// The property that names a shape's picture.
constexpr quint16 kPictureProperty = 0x0104;
constexpr quint16 kPropertyIdMask = 0x3FFF;
constexpr qint64 kPropertyEntry = 6;

struct Record {
    int version;
    int instance;
    quint16 type;
    qint64 start;  // of the content
    qint64 end;
};

Record recordAt(const Bytes& bytes, qint64 at, qint64 end) {
    if (at + kRecordHeader > end) throw Damaged(QStringLiteral("a drawing record is cut short"));
    const quint16 head = bytes.u16(at);
    const qint64 length = bytes.u32(at + 4);
    // Content may end exactly at `end`; one byte more throws.
    if (length > end - at - kRecordHeader)
        throw Damaged(QStringLiteral("a drawing record runs past its container"));
    return {head & 0xF, head >> 4, bytes.u16(at + 2), at + kRecordHeader,
            at + kRecordHeader + length};
}

bool hasPicture(const Bytes& bytes, const Record& properties) {
    // A properties record's instance is its count of 6-byte entries, each led by a 16-bit id whose
    // top two bits are flags; an entry crossing the record's end is not read.
    for (qint64 i = 0; i < properties.instance; ++i) {
        const qint64 at = properties.start + kPropertyEntry * i;
        if (at + kPropertyEntry > properties.end) break;
        if ((bytes.u16(at) & kPropertyIdMask) == kPictureProperty) return true;
    }
    return false;
}

void countShape(const Bytes& bytes, const Record& container, DrawingCounts& counts) {
    int type = -1;
    quint32 flags = 0;
    bool picture = false;
    for (qint64 at = container.start; at < container.end;) {
        const Record record = recordAt(bytes, at, container.end);
        // A shape record under 8 bytes has no flags word and leaves the shape uncounted; with
        // several properties records, the last decides the picture.
        if (record.type == kShapeRecord && record.end - record.start >= 8) {
            type = record.instance;
            flags = bytes.u32(record.start + 4);
        } else if (record.type == kPropertiesRecord) {
            picture = hasPicture(bytes, record);
        }
        at = record.end;
    }
    // A picture outranks the text-box type, so a text box holding a picture counts as an image.
    if (type < 0 || flags & (kGroup | kPatriarch | kDeleted | kBackground | kOleShape)) return;
    if (picture)
        ++counts.images;
    else if (type == kTextBoxType)
        ++counts.frames;
    else
        ++counts.shapes;
}

// Walks the records in [at, end); groups nest, to a bounded depth.
void walk(const Bytes& bytes, qint64 at, qint64 end, int depth, DrawingCounts& counts) {
    if (depth > Word97Limits::kDrawingDepth)
        throw Damaged(QStringLiteral("its drawings nest deeper than the limit"));
    while (at < end) {
        const Record record = recordAt(bytes, at, end);
        if (record.type == kShapeContainer)
            countShape(bytes, record, counts);
        else if (record.version == kContainerVersion)
            walk(bytes, record.start, record.end, depth + 1, counts);
        at = record.end;
    }
}

}  // namespace

DrawingCounts CountDrawings(const QByteArray& table, qint64 offset, qint64 length) {
    const Bytes bytes(table, "table");
    DrawingCounts counts;
    if (length <= 0) return counts;
    const qint64 end = offset + length;
    // The group of drawings, then each drawing after a byte that says whose it
    // is (the main text's or the headers').
    qint64 at = recordAt(bytes, offset, end).end;
    // Needs room for the owner byte and at least one more; recordAt throws if the header then does
    // not fit.
    while (at + 1 < end) {
        const Record drawing = recordAt(bytes, at + 1, end);
        walk(bytes, drawing.start, drawing.end, 0, counts);
        at = drawing.end;
    }
    return counts;
}

}  // namespace larkspan::word97
