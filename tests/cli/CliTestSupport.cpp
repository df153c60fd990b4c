#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace larkspan::clitest {

QStringList convertEnvironment(const QString& cache) {
    QStringList environment = QProcess::systemEnvironment();
    environment << QStringLiteral("XDG_CACHE_HOME=") + cache;
    return environment;
}

CommandRun runConvert(const QStringList& arguments, const QString& cache, const QByteArray& input) {
    QProcess process;
    process.setEnvironment(convertEnvironment(cache));
    process.start(QStringLiteral(LARKSPAN_CONVERT), arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "larkspan-convert did not start";
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    constexpr int kRunLimitMs = 180000;
    if (!process.waitForFinished(kRunLimitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "larkspan-convert did not end";
    }
    CommandRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Tree::write(const QString& relative, const QByteArray& bytes) const {
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(bytes);
    return file;
}

QString Tree::sample(const QString& relative, const QString& sampleName) const {
    QFile shipped(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/Samples/") + sampleName);
    EXPECT_TRUE(shipped.open(QIODevice::ReadOnly)) << sampleName.toStdString();
    return write(relative, shipped.readAll());
}

QByteArray Tree::read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Tree::names(const QString& folder) const {
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace larkspan::clitest
