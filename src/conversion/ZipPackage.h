#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <optional>
#include <vector>

namespace larkspan {

// A zip package (an OpenDocument or Office Open XML file) read as far as the
// output checks need: the central directory's names, and one entry's bytes.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path);

    bool isValid() const { return valid_; }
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

// The mimetype a package stores first and unpacked, as OpenDocument packages do,
// read from the first bytes alone; empty when the file holds none.
QString PackageMimeType(const QString& path);

}  // namespace larkspan
