#pragma once

#include <QByteArray>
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
    // The entry's bytes; nullopt when it is missing, larger than `limit`, or does
    // not read back whole with its CRC.
    std::optional<QByteArray> read(const QByteArray& name, qint64 limit = kEntryLimit) const;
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
};

// The mimetype a package stores first and unpacked, as OpenDocument packages do;
// empty when the file holds none.
QString PackageMimeType(const QString& path);

}  // namespace larkspan
