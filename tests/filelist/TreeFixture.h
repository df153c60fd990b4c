#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

#include "app/Form1Harness.h"
#include "platform/Paths.h"
#include "support/TestEnvironment.h"

// Readable failure messages for paths.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace larkspan::test {

// The list's entry texts, first to last.
template <typename Window>
QStringList entries(const Window& form) {
    return rows(form.ListView1);
}

// A folder tree in a temporary folder, named by paths relative to its root.
class Tree {
public:
    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.path() + u'/' + relative; }

    void folders(const QStringList& relatives) const {
        for (const QString& relative : relatives) QDir().mkpath(path(relative));
    }
    void files(const QStringList& relatives) const {
        for (const QString& relative : relatives) writeFile(path(relative));
    }
    // A file named by raw bytes (folders made as needed), for names that are not UTF-8;
    // answers its path as the program holds it.
    QString nativeFile(const QByteArray& relative) const {
        const QByteArray full = QFile::encodeName(root()) + '/' + relative;
        for (qsizetype slash = full.indexOf('/', 1); slash > 0;
             slash = full.indexOf('/', slash + 1))
            ::mkdir(full.left(slash).constData(), 0755);
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << full.toStdString();
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, relative.constData(), relative.size()), relative.size());
            ::close(fd);
        }
        return PathFromNative(full);
    }
    bool link(const QString& target, const QString& relative) const {
        return QFile::link(target, path(relative));
    }
    // Paths under the root as relative names ("" for the root itself); others unchanged.
    QStringList relative(const QStringList& paths) const {
        QStringList names;
        for (const QString& p : paths)
            names << (p.startsWith(root() + u'/') ? p.mid(root().size() + 1) : p);
        return names;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace larkspan::test
