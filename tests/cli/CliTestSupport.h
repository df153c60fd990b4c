#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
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
    // Standard output byte for byte, for a streamed output.
    QByteArray outBytes;
};

// Runs larkspan-convert with its office profiles in `cache`; `input` goes to its
// standard input. A wrapper (such as setpriv and its arguments) runs it.
CommandRun runConvert(const QStringList& arguments, const QString& cache,
                      const QByteArray& input = {}, const QStringList& wrapper = {},
                      const QString& workingDirectory = {});
QStringList convertEnvironment(const QString& cache);

// larkspan-convert running while the test reads its lines as they come (to stop
// or kill it in the middle).
class LiveRun {
public:
    LiveRun(const QStringList& arguments, const QString& cache) {
        process_.setEnvironment(clitest::convertEnvironment(cache));
        process_.start(QStringLiteral(LARKSPAN_CONVERT), arguments);
        EXPECT_TRUE(process_.waitForStarted());
    }
    ~LiveRun() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    qint64 pid() const { return process_.processId(); }

    // Waits until `count` files have been converted; false when the run ended first.
    bool waitForConverted(int count) {
        while (out_.count(QStringLiteral(" converted ")) < count) {
            if (!process_.waitForReadyRead(kWaitMs)) return false;
            out_ += QString::fromUtf8(process_.readAllStandardOutput());
        }
        return true;
    }

    int finish() {
        EXPECT_TRUE(process_.waitForFinished(kWaitMs));
        out_ += QString::fromUtf8(process_.readAllStandardOutput());
        err_ = QString::fromUtf8(process_.readAllStandardError());
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    const QString& out() const { return out_; }
    const QString& err() const { return err_; }

private:
    static constexpr int kWaitMs = 120000;
    QProcess process_;
    QString out_;
    QString err_;
};

// A folder tree in a temporary folder, named by paths relative to its root.
class Tree {
public:
    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.path() + u'/' + relative; }
    // Writes a file (folders made as needed); returns its path.
    // By default a stand-in whose first bytes are a zip package's, as a source's must be.
    QString write(const QString& relative, const QByteArray& bytes = "PK x") const;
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
