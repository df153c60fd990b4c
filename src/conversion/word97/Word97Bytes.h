#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace larkspan::word97 {

// What makes a Word file unreadable, said as the end of "the Word file could
// not be read: …".
class Damaged : public std::exception {
public:
    explicit Damaged(QString why) : why_(std::move(why)) {}
    const QString& why() const { return why_; }
    const char* what() const noexcept override { return "damaged Word file"; }

private:
    QString why_;
};

// A stream's bytes, read as little-endian numbers. Every read is checked
// against the stream's size: an offset a file gives is never trusted.
class Bytes {
public:
    Bytes(const QByteArray& data, const char* name) : data_(data), name_(name) {}

    qint64 size() const { return data_.size(); }
    const char* name() const { return name_; }
    // Throws Damaged when [at, at + length) is not all inside the stream.
    void need(qint64 at, qint64 length, const char* what) const {
        if (at < 0 || length < 0 || at > size() || length > size() - at)
            throw Damaged(QStringLiteral("%1 lies outside the %2 stream")
                              .arg(QLatin1String(what), QLatin1String(name_)));
    }
    bool has(qint64 at, qint64 length) const {
        return at >= 0 && length >= 0 && at <= size() && length <= size() - at;
    }
    quint8 u8(qint64 at) const {
        need(at, 1, "a byte");
        return static_cast<quint8>(data_[at]);
    }
    quint16 u16(qint64 at) const {
        need(at, 2, "a number");
        return static_cast<quint16>(u8(at) | u8(at + 1) << 8);
    }
    quint32 u32(qint64 at) const {
        need(at, 4, "a number");
        return static_cast<quint32>(u16(at)) | static_cast<quint32>(u16(at + 2)) << 16;
    }
    const char* at(qint64 offset) const { return data_.constData() + offset; }

private:
    const QByteArray& data_;
    const char* name_;
};

}  // namespace larkspan::word97
