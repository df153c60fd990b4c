/*
 * Shared test fixtures: a settings store redirected to a temporary folder, a clock and a random
 * source whose values tests set, and helpers that write files and build package bytes. The clock
 * advances by a fixed step on each read and wraps at a day. The package builders assemble zip
 * bytes by hand, so tests control every entry and its order.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "FakeDialogs.h"
#include "FakeOffice.h"
#include "platform/Clock.h"

namespace larkspan::test {

// Points the settings store at a fresh folder for the life of the object.
class ScopedSettings {
public:
    ScopedSettings() {
        // Both formats are redirected because the store may be opened in either. setPath is
        // process-wide, so while two instances live, the store points at the folder of the one
        // made last.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    // On Unix, where the native format is a file under the set path, this is the file that store()
    // reads and writes.
    QString filePath() const { return dir_.path() + QStringLiteral("/Halvorik/Larkspan.conf"); }
    bool contains(const QString& key) const { return store().contains(key); }
    QString value(const QString& key) const { return store().value(key).toString(); }
    void set(const QString& key, const QString& value) {
        // Each call opens its own QSettings and syncs, so the value is on disk before the code
        // under test opens the store.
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
        // Wraps at midnight: with now_ one second short of kSecondsPerDay and a step of 2, this
        // read returns that value and the next returns 1. A single subtraction handles only steps
        // shorter than a day.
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
    // A value of -1 means seed was never called, as long as tests never seed with -1.
    double seededWith = -1;

private:
    double value_;
};

inline void writeFile(const QString& path, const QByteArray& bytes = "x") {
    // Parent folders are made first, so nested paths can be written in one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure, ASSERT_TRUE returns from this function and skips the write; callers keep running
    // unless they check HasFatalFailure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The least that passes the Word 97 check: the OLE2 signature and the name of
// the WordDocument stream.
inline QByteArray MinimalWord97Bytes() {
    // Explicit lengths are needed because both literals contain NUL bytes that would end a plain C
    // string.
    return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
           QByteArray("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
}

inline quint32 crc32Of(const QByteArray& data) {
    quint32 crc = 0xffffffff;
    for (const char c : data) {
        crc ^= static_cast<unsigned char>(c);
        // Bitwise reflected CRC: 0 - (crc & 1) is all ones when the low bit is set and zero
        // otherwise, so the polynomial is XORed in only after a 1 bit shifts out. Empty input
        // gives 0.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A zip package of stored entries, in the order given.
inline QByteArray storedPackage(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray bytes, directory;
    const auto append = [](QByteArray& to, quint32 value, int size) {
        // Writes value little-endian in size bytes, e.g. 0x0102 with size 2 appends 0x02 then
        // 0x01; any bits beyond size are dropped.
        for (int shift = 0; shift < size * 8; shift += 8) to.append(char((value >> shift) & 0xff));
    };
    for (const auto& [name, data] : entries) {
        const quint32 crc = crc32Of(data);
        const auto size = static_cast<quint32>(data.size());
        const auto nameSize = static_cast<quint32>(name.size());
        // The local header's offset, taken before the header is written, is what the directory
        // record points back to.
        const auto offset = static_cast<quint32>(bytes.size());
        append(bytes, 0x04034b50, 4), append(bytes, 10, 2), append(bytes, 0, 2);
        // Data is stored uncompressed, so the compressed and uncompressed sizes are both the data
        // size.
        append(bytes, 0, 2), append(bytes, 0, 4), append(bytes, crc, 4), append(bytes, size, 4);
        append(bytes, size, 4), append(bytes, nameSize, 2), append(bytes, 0, 2);
        bytes += name + data;
        // Each entry also gets a directory record, built separately and appended after all entry
        // data.
        append(directory, 0x02014b50, 4), append(directory, 20, 2), append(directory, 10, 2);
        append(directory, 0, 2), append(directory, 0, 2), append(directory, 0, 4);
        append(directory, crc, 4), append(directory, size, 4), append(directory, size, 4);
        append(directory, nameSize, 2), append(directory, 0, 2), append(directory, 0, 2);
        append(directory, 0, 2), append(directory, 0, 2), append(directory, 0, 4);
        append(directory, offset, 4);
        directory += name;
    }
    // The directory begins right after the last entry's data; its offset and size go in the end
    // record.
    const auto directoryStart = static_cast<quint32>(bytes.size());
    bytes += directory;
    const auto count = static_cast<quint32>(entries.size());
    append(bytes, 0x06054b50, 4), append(bytes, 0, 2), append(bytes, 0, 2);
    append(bytes, count, 2), append(bytes, count, 2);
    append(bytes, static_cast<quint32>(directory.size()), 4), append(bytes, directoryStart, 4);
    append(bytes, 0, 2);
    return bytes;
}

// The smallest whole OpenDocument package: one entry, the stored mimetype,
// which is all that tells a package's type.
inline QByteArray mimeTypePackage(const QByteArray& mimeType) {
    // mimetype becomes the only entry, stored uncompressed at offset zero.
    return storedPackage({{"mimetype", mimeType}});
}

}  // namespace larkspan::test
