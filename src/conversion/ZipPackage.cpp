#include "ZipPackage.h"

#include <zlib.h>

#include <QFile>
#include <QtEndian>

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

ZipPackage::ZipPackage(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes_ = file.readAll();
    valid_ = readDirectory();
}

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

}  // namespace larkspan
