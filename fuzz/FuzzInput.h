#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace larkspan::fuzz {

// The input's bytes.
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A folder of this process for the inputs that must be files: in memory when
// the machine has /dev/shm.
inline const QTemporaryDir& scratch() {
    static const QTemporaryDir dir((QDir(QStringLiteral("/dev/shm")).exists()
                                        ? QStringLiteral("/dev/shm")
                                        : QDir::tempPath()) +
                                   QStringLiteral("/larkspan-fuzz-XXXXXX"));
    if (!dir.isValid()) std::abort();
    return dir;
}

inline void writeFile(const QString& path, const uint8_t* data, size_t size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0) std::abort();
        done += static_cast<size_t>(written);
    }
    ::close(fd);
}

// The input written as one file, the same file for every input.
inline QString inputFile(const uint8_t* data, size_t size) {
    static const QString path = scratch().filePath(QStringLiteral("input"));
    writeFile(path, data, size);
    return path;
}

}  // namespace larkspan::fuzz
