#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace larkspan::clitest {

// Keeps the whole inherited environment so the program runs as it would from a shell, and adds
// XDG_CACHE_HOME so the office profiles, and the cache/larkspan folder the tests look for, land
// inside the test's tree.
QStringList convertEnvironment(const QString& cache) {
    QStringList environment = QProcess::systemEnvironment();
    environment << QStringLiteral("XDG_CACHE_HOME=") + cache;
    return environment;
}

// Starts the program, feeds `input` to standard input, then waits up to three minutes. A run that
// never starts returns a default CommandRun: exitCode -1 and empty output. A run that overruns is
// killed, and whatever it had written is still returned.
CommandRun runConvert(const QStringList& arguments, const QString& cache, const QByteArray& input,
                      const QStringList& wrapper, const QString& workingDirectory) {
    QProcess process;
    process.setEnvironment(convertEnvironment(cache));
    // An empty folder keeps the test process's own working folder; only tests that pass relative
    // paths set one.
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    // With a wrapper, its first entry becomes the program and the rest come before the converter:
    // {"setpriv", "--reuid=nobody"} gives setpriv --reuid=nobody, then the converter and its
    // arguments.
    if (wrapper.isEmpty())
        process.start(QStringLiteral(LARKSPAN_CONVERT), arguments);
    else
        process.start(wrapper.front(),
                      wrapper.mid(1) + QStringList{QStringLiteral(LARKSPAN_CONVERT)} + arguments);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "larkspan-convert did not start";
        return {};
    }
    // The write channel is closed even for empty input, so a program reading '-' sees end of file
    // instead of waiting for more.
    process.write(input);
    process.closeWriteChannel();
    constexpr int kRunLimitMs = 180000;
    // waitForFinished returns false on timeout. The kill and the second wait reap the process
    // before its pipes are read below.
    if (!process.waitForFinished(kRunLimitMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "larkspan-convert did not end";
    }
    CommandRun run;
    // exitCode() means nothing after a crash or the kill above, so an abnormal exit maps to -1,
    // the same value a run that never started gets.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The raw bytes are kept for streamed binary output; out is their UTF-8 decoding, for
    // comparisons of text.
    run.outBytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Makes every missing parent folder first, so paths like "out/-draft.doc" work in an empty tree. A
// failed open is only a non-fatal expectation, and the path is returned anyway.
QString Tree::write(const QString& relative, const QByteArray& bytes) const {
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(bytes);
    return file;
}

QString Tree::sample(const QString& relative, const QString& sampleName) const {
    // LARKSPAN_SOURCE_DIR must be a string literal, since it is joined to the folder by
    // adjacent-literal concatenation. A missing sample leaves an empty copy after a failed
    // expectation.
    QFile shipped(QStringLiteral(LARKSPAN_SOURCE_DIR "/resources/Samples/") + sampleName);
    EXPECT_TRUE(shipped.open(QIODevice::ReadOnly)) << sampleName.toStdString();
    return write(relative, shipped.readAll());
}

// An unreadable or missing file gives an empty array, which compares unequal to any non-empty
// expected content.
QByteArray Tree::read(const QString& relative) const {
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Tree::names(const QString& folder) const {
    // Hidden and System include dot-files and special entries. Sorting by name makes comparisons
    // with an expected list independent of folder order.
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Blank lines are skipped, including the empty piece after the final newline. A line that fails to
// parse adds a test failure but still appends an empty object, so the count matches the non-blank
// lines.
QList<QJsonObject> readJsonLines(const QString& path) {
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        lines << document.object();
    }
    return lines;
}

namespace {
// True only for a normal exit with status 0. waitForFinished also returns false when the program
// could not be started at all.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
}  // namespace

// The mount point is a subfolder fs of the temporary folder; mount needs it to exist. The 0x7755
// QFileDevice flags give owner and user every right, and group and others read and list. Without
// root the mount fails, mounted_ stays false, and tests skip on isMounted().
SmallMount::SmallMount(int kilobytes) {
    QDir().mkpath(path());
    // Open to the other users some tests run the command as.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755));
    // The size option is in kilobytes: SmallMount(256) passes size=256k.
    mounted_ = run(QStringLiteral("mount"),
                   {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                    QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), path()});
}

// Unmounts only what this object mounted. The QTemporaryDir member is destroyed after this body
// runs, so the mount is gone before its folder is removed.
SmallMount::~SmallMount() {
    if (mounted_) run(QStringLiteral("umount"), {path()});
}

// Remounts in place, keeping the contents; afterwards writes into path() are refused by the file
// system itself.
bool SmallMount::remountReadOnly() {
    return run(QStringLiteral("mount"),
               {QStringLiteral("-o"), QStringLiteral("remount,ro"), path()});
}

// Writes 4096-byte blocks until one comes up short or a flush fails, then single bytes until none
// fits, leaving no free byte. Each flush pushes Qt's buffer to the kernel, so a full device shows
// at once. ASSERT_TRUE returns from this void function if the file cannot be opened.
void SmallMount::fill() {
    QFile filler(path() + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block too.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

}  // namespace larkspan::clitest
