#pragma once

#include "FakeDialogs.h"
#include "FakeOffice.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// The start of an OpenDocument package: its first entry, the stored mimetype,
// which is all that tells a package's type.
inline QByteArray packageStart(const QByteArray& mimeType) {
    QByteArray bytes("PK\x03\x04\x0a\0\0\0\0\0\0\0\0\0\0\0\0\0", 18);
    const auto append32 = [&](quint32 value) {
        for (int shift = 0; shift < 32; shift += 8) bytes.append(char((value >> shift) & 0xff));
    };
    append32(static_cast<quint32>(mimeType.size()));
    append32(static_cast<quint32>(mimeType.size()));
    bytes.append("\x08\0\0\0", 4);
    return bytes + "mimetype" + mimeType;
}

}  // namespace larkspan::test
