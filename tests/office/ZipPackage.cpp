/*
 * Writes a ZIP archive whose entries are stored without compression. For each entry, the loop
 * appends a local header and the data to `body`, and a matching central-directory record to
 * `directory`; that record points back at the header's offset. The end record then gives the entry
 * count, the directory's size and its offset. The offset is body's size, because the directory
 * follows the body directly.
 */
#include "ZipPackage.h"

#include <QFile>
#include <array>
#include <cstdint>

namespace larkspan::officetest {
namespace {

// Standard CRC-32 as ZIP uses it, with the reflected polynomial. The byte table is built once, on
// the first call.
std::uint32_t crc32(const QByteArray& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Little-endian, as ZIP requires: put32 of 0x04034b50 appends the bytes 50 4b 03 04.
void put16(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

bool writeZipPackage(const QString& path,
                     const std::vector<std::pair<QString, QByteArray>>& entries) {
    constexpr std::uint32_t kVersion = 10;  // stored entries only
    constexpr std::uint32_t kDate = 0x21;   // 1 January 1980
    QByteArray body;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const QByteArray encodedName = name.toUtf8();
        const std::uint32_t crc = crc32(data);
        // Taken before this entry's header is appended, so it is where the header starts.
        const auto offset = static_cast<std::uint32_t>(body.size());
        const auto size = static_cast<std::uint32_t>(data.size());

        put32(body, 0x04034b50);
        put16(body, kVersion);
        put16(body, 0);  // flags
        put16(body, 0);  // stored
        put16(body, 0);  // time
        put16(body, kDate);
        put32(body, crc);
        // The compressed and uncompressed sizes are equal, because nothing is compressed.
        put32(body, size);
        put32(body, size);
        put16(body, static_cast<std::uint32_t>(encodedName.size()));
        put16(body, 0);  // extra
        body += encodedName;
        body += data;

        put32(directory, 0x02014b50);
        put16(directory, kVersion);
        put16(directory, kVersion);
        // Flags, method (stored) and time, as in the local header.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, kDate);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<std::uint32_t>(encodedName.size()));
        put16(directory, 0);  // extra
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += encodedName;
    }
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // Entries on this disk and entries in total, which are the same since the archive is a single
    // disk.
    put16(end, static_cast<std::uint32_t>(entries.size()));
    put16(end, static_cast<std::uint32_t>(entries.size()));
    put32(end, static_cast<std::uint32_t>(directory.size()));
    // The directory starts right after the last entry's data.
    put32(end, static_cast<std::uint32_t>(body.size()));
    put16(end, 0);

    QFile file(path);
    // Returns false when the file cannot be opened or nothing is written; the file closes when
    // `file` goes out of scope.
    return file.open(QIODevice::WriteOnly) && file.write(body + directory + end) > 0;
}

}  // namespace larkspan::officetest
