#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "FakeDialogs.h"
#include "FakeOffice.h"
#include "platform/Clock.h"

namespace larkspan::test {

// Points the settings store at a fresh folder for the life of the object.
class ScopedSettings {
public:
    ScopedSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    QString filePath() const { return dir_.path() + QStringLiteral("/Halvorik/Larkspan.conf"); }
    bool contains(const QString& key) const { return store().contains(key); }
    QString value(const QString& key) const { return store().value(key).toString(); }
    void set(const QString& key, const QString& value) {
        QSettings s = store();
        s.setValue(key, value);
        s.sync();
    }

private:
    QSettings store() const {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorik"),
                         QStringLiteral("Larkspan"));
    }
    QTemporaryDir dir_;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(double now = 43200.0, double stepPerRead = 0.0)
        : now_(now), step_(stepPerRead) {}
    double secondsSinceMidnight() override {
        ++reads;
        const double value = now_;
        now_ += step_;
        if (now_ >= kSecondsPerDay) now_ -= kSecondsPerDay;
        return value;
    }
    void set(double now) { now_ = now; }
    void setStep(double step) { step_ = step; }
    int reads = 0;

private:
    double now_;
    double step_;
};

class FakeRandom : public RandomSource {
public:
    explicit FakeRandom(double value = 0.5) : value_(value) {}
    void seed(double seconds) override { seededWith = seconds; }
    double next() override { return value_; }
    double seededWith = -1;

private:
    double value_;
};

inline void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The least that passes the Word 97 check: the OLE2 signature and the name of
// the WordDocument stream.
inline QByteArray MinimalWord97Bytes() {
    return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
           QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
}

// The smallest whole OpenDocument package: one entry, the stored mimetype,
// which is all that tells a package's type.
inline QByteArray mimeTypePackage(const QByteArray& mimeType) {
    quint32 crc = 0xffffffff;
    for (const char c : mimeType) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    crc = ~crc;
    QByteArray bytes;
    const auto append = [&](quint32 value, int size) {
        for (int shift = 0; shift < size * 8; shift += 8)
            bytes.append(char((value >> shift) & 0xff));
    };
    const auto size = static_cast<quint32>(mimeType.size());
    const QByteArray name = "mimetype";
    // Local header and data, then the directory's one entry and its end record.
    append(0x04034b50, 4), append(10, 2), append(0, 2), append(0, 2), append(0, 4);
    append(crc, 4), append(size, 4), append(size, 4), append(8, 2), append(0, 2);
    bytes += name + mimeType;
    const auto directory = static_cast<quint32>(bytes.size());
    append(0x02014b50, 4), append(20, 2), append(10, 2), append(0, 2), append(0, 2), append(0, 4);
    append(crc, 4), append(size, 4), append(size, 4), append(8, 2), append(0, 2), append(0, 2);
    append(0, 2), append(0, 2), append(0, 4), append(0, 4);
    bytes += name;
    const auto directorySize = static_cast<quint32>(bytes.size()) - directory;
    append(0x06054b50, 4), append(0, 2), append(0, 2), append(1, 2), append(1, 2);
    append(directorySize, 4), append(directory, 4), append(0, 2);
    return bytes;
}

}  // namespace larkspan::test
