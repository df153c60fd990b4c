#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

namespace larkspan {

// A zip package (an OpenDocument or Office Open XML file) from a stranger, read
// through libzip: opened read-only with its consistency checked, entries found
// by their exact name, each read checked against its CRC.
class ZipPackage {
public:
    // No entry the checks read is near this; a larger one is refused before any
    // byte is read, whatever its header claims.
    static constexpr qint64 kEntryLimit = 256 * 1024 * 1024;

    explicit ZipPackage(const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool isValid() const { return archive_ != nullptr; }
    // Two entries of one name: which of them a reader takes is anyone's guess,
    // so such a file is opened as no package at all.
    bool hasDuplicateEntry() const { return duplicateEntry_; }
    // The entry's size as its header states it; -1 when it is missing.
    qint64 entrySize(const QByteArray& name) const;
    // The entry's bytes; nullopt when it is missing, larger than `limit`, or does
    // not read back whole with its CRC.
    std::optional<QByteArray> read(const QByteArray& name, qint64 limit = kEntryLimit) const;
    // The entry to read in pieces, as long as the package lives; a read fails
    // past `limit` bytes, and the last one when the bytes do not match the CRC.
    // Null when it is missing or states a size above the limit.
    std::unique_ptr<QIODevice> open(const QByteArray& name, qint64 limit = kEntryLimit) const;
    // The name of the entry stored first, and whether it is stored unpacked.
    std::optional<QByteArray> firstEntryName() const;
    bool isFirstEntryStored() const;
    // The package with one entry's bytes replaced, the others copied as they are
    // stored and in their order; nullopt when the entry is missing.
    std::optional<QByteArray> withEntryReplaced(const QByteArray& name,
                                                const QByteArray& bytes) const;

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    bool duplicateEntry_ = false;
};

// The mimetype a package stores first and unpacked, as OpenDocument packages do;
// empty when the file holds none.
QString PackageMimeType(const QString& path);

}  // namespace larkspan
