#include "ConvertCommand.h"

#include "BatchPlan.h"
#include "ConsoleDialogs.h"
#include "JsonReport.h"
#include "OfficePool.h"
#include "Options.h"
#include "ProgressReporter.h"
#include "SourceCollector.h"
#include "StopSignals.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

#include <QElapsedTimer>
#include <QFile>

namespace larkspan::cli {
namespace {

constexpr int kExitSignalBase = 128;

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The paths of a --files-from list, one a line; blank lines are left out.
QStringList readPathList(const QString& name) {
    QFile file;
    const bool opened = name == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw UsageError(QStringLiteral("--files-from: %1 cannot be read: %2").arg(name, file.errorString()));
    QStringList paths;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) paths << QFile::decodeName(line);
    }
    return paths;
}

QString outputFolder(const Options& options) {
    if (options.outFolder.isEmpty()) return {};
    const QString folder = AbsolutePath(options.outFolder);
    if (!IsFolder(folder))
        throw UsageError(QStringLiteral("--out: the folder %1 does not exist").arg(folder));
    return folder;
}

int exitStatus(const FileRecords& records, int stopSignal) {
    if (stopSignal != 0) return kExitSignalBase + stopSignal;
    return CountRecords(records).failed > 0 ? kExitSomeFailed : kExitConverted;
}

}  // namespace

int RunConvertCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    Options options;
    QString folder;
    QStringList paths;
    try {
        options = ParseOptions(arguments);
        if (options.help) {
            write(out, UsageText());
            return kExitConverted;
        }
        if (options.version) {
            write(out, QStringLiteral("larkspan-convert %1\n").arg(QStringLiteral(LARKSPAN_VERSION)));
            return kExitConverted;
        }
        folder = outputFolder(options);
        paths = options.paths;
        if (!options.filesFrom.isEmpty()) paths += readPathList(options.filesFrom);
    } catch (const UsageError& error) {
        write(err, QStringLiteral("larkspan-convert: %1\nTry 'larkspan-convert --help' for more "
                                  "information.\n")
                       .arg(error.message()));
        return kExitBadUsage;
    }

    StopSignals stop;
    QElapsedTimer clock;
    clock.start();
    ConsoleDialogs dialogs(err);
    SourceCollector collector(dialogs, options.extensions);
    for (const QString& path : std::as_const(paths)) {
        if (stop.stopRequested()) break;
        // A folder may hold nothing to convert, or only what is hidden from the intake.
        if (collector.add(path) == 0 && IsFolder(AbsolutePath(path)))
            write(err, QStringLiteral("larkspan-convert: no files to convert in %1\n").arg(AbsolutePath(path)));
    }

    FileRecords records = PlanBatch(collector.sources(), folder, options.existing);
    ProgressReporter progress(out, ProgressReporter::isTerminal(out), static_cast<int>(records.size()));
    for (const FileRecord& record : records)
        if (record.status != FileStatus::kPending) progress.fileEnded(record);

    OfficePool pool(options.jobs, options.timeout);
    pool.run(records, {[&](const FileRecord& record) { progress.fileEnded(record); },
                       [&] { return stop.stopRequested(); }, [&] { progress.tick(); }});
    // A stop before the pool started leaves records that no office saw.
    for (FileRecord& record : records) {
        if (record.status != FileStatus::kPending) continue;
        record.status = FileStatus::kInterrupted;
        record.error = QStringLiteral("The batch was stopped before this file.");
    }

    const bool interrupted = stop.stopRequested();
    progress.finish(records, interrupted);
    int status = exitStatus(records, stop.signalNumber());
    if (!options.reportFile.isEmpty()) {
        try {
            WriteJsonReport(options.reportFile,
                            JsonReport(records, interrupted, static_cast<double>(clock.nsecsElapsed()) / 1e9));
        } catch (const Failure& failure) {
            write(err, QStringLiteral("larkspan-convert: %1\n").arg(failure.description()));
            if (status == kExitConverted) status = kExitSomeFailed;
        }
    }
    return status;
}

}  // namespace larkspan::cli
