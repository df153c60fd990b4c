#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable failure messages for paths.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace larkspan::clitest {

// A finished run of the larkspan-convert program.
struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs larkspan-convert with its office profiles in `cache`; `input` goes to its
// standard input. A wrapper (such as setpriv and its arguments) runs it.
CommandRun runConvert(const QStringList& arguments, const QString& cache,
                      const QByteArray& input = {}, const QStringList& wrapper = {},
                      const QString& workingDirectory = {});
QStringList convertEnvironment(const QString& cache);

// A folder tree in a temporary folder, named by paths relative to its root.
class Tree {
public:
    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.path() + u'/' + relative; }
    // Writes a file (folders made as needed); returns its path.
    QString write(const QString& relative, const QByteArray& bytes = "x") const;
    // Copies a document shipped in resources/Samples; returns its path.
    QString sample(const QString& relative, const QString& sampleName = kHeadingsSample) const;
    QByteArray read(const QString& relative) const;
    // The file names in a folder of the tree, dot-files included.
    QStringList names(const QString& folder) const;

    static inline const QString kHeadingsSample =
        QStringLiteral("Sample 1 - Headings and lists.odt");
    static inline const QString kTemplateSample = QStringLiteral("Sample 5 - Letter template.ott");

private:
    QTemporaryDir dir_;
};

// The JSON objects of a file of JSON lines (a --journal).
QList<QJsonObject> readJsonLines(const QString& path);

// A small tmpfs mounted on a folder of its own for the life of the object, for
// full and read-only file systems. Needs root: isMounted() says whether it worked.
class SmallMount {
public:
    explicit SmallMount(int kilobytes);
    ~SmallMount();
    bool isMounted() const { return mounted_; }
    QString path() const { return dir_.path() + QStringLiteral("/fs"); }
    bool remountReadOnly();
    // Fills the file system to its last block.
    void fill();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace larkspan::clitest
