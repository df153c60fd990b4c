#include "ConvertCommand.h"

#include <QElapsedTimer>
#include <QFile>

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
        throw UsageError(
            QStringLiteral("--files-from: %1 cannot be read: %2").arg(name, file.errorString()));
    QStringList paths;
    // Reads until the end, not until a pipe happens to be empty: only the end gives "".
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        if (!line.isEmpty()) paths << QFile::decodeName(line);
    }
    return paths;
}

// What the command line asks for, checked before any work starts.
struct Request {
    Options options;
    QString outFolder;
    QStringList paths;
};

// Throws UsageError.
Request readRequest(const QStringList& arguments) {
    Request request;
    request.options = ParseOptions(arguments);
    if (request.options.help || request.options.version) return request;
    if (!request.options.outFolder.isEmpty()) {
        request.outFolder = AbsolutePath(request.options.outFolder);
        if (!IsFolder(request.outFolder))
            throw UsageError(
                QStringLiteral("--out: the folder %1 does not exist").arg(request.outFolder));
    }
    request.paths = request.options.paths;
    if (!request.options.filesFrom.isEmpty())
        request.paths += readPathList(request.options.filesFrom);
    return request;
}

FileRecords planBatch(const Request& request, const StopSignals& stop, std::FILE* err) {
    ConsoleDialogs dialogs(err);
    SourceCollector collector(dialogs, request.options.extensions);
    for (const QString& path : request.paths) {
        if (stop.stopRequested()) break;
        // A folder may hold nothing to convert, or only what the intake leaves out.
        if (collector.add(path) == 0 && IsFolder(AbsolutePath(path)))
            write(err, QStringLiteral("larkspan-convert: no files to convert in %1\n")
                           .arg(AbsolutePath(path)));
    }
    return PlanBatch(collector.sources(), request.outFolder, request.options.existing);
}

void convertBatch(const Options& options, FileRecords& records, ProgressReporter& progress,
                  const StopSignals& stop) {
    if (!stop.stopRequested()) {
        OfficePool pool(options.jobs, options.timeout);
        pool.setMemoryLimit(options.memoryLimit);
        pool.run(records, {[&](const FileRecord& record) { progress.fileEnded(record); },
                           [&] { return stop.stopRequested(); }, [&] { progress.tick(); }});
    }
    // A stop before the pool started leaves records that no office saw.
    for (FileRecord& record : records) {
        if (record.status != FileStatus::kPending) continue;
        record.status = FileStatus::kInterrupted;
        record.error = QStringLiteral("The batch was stopped before this file.");
    }
}

int exitStatus(const FileRecords& records, int stopSignal) {
    if (stopSignal != 0) return kExitSignalBase + stopSignal;
    return CountRecords(records).failed > 0 ? kExitSomeFailed : kExitConverted;
}

}  // namespace

int RunConvertCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    Request request;
    try {
        request = readRequest(arguments);
    } catch (const UsageError& error) {
        write(err, QStringLiteral("larkspan-convert: %1\nTry 'larkspan-convert --help' for more "
                                  "information.\n")
                       .arg(error.message()));
        return kExitBadUsage;
    }
    if (request.options.help) {
        write(out, UsageText());
        return kExitConverted;
    }
    if (request.options.version) {
        write(out, QStringLiteral("larkspan-convert %1\n").arg(QStringLiteral(LARKSPAN_VERSION)));
        return kExitConverted;
    }

    StopSignals stop;
    QElapsedTimer clock;
    clock.start();
    FileRecords records = planBatch(request, stop, err);
    ProgressReporter progress(out, ProgressReporter::isTerminal(out),
                              static_cast<int>(records.size()));
    for (const FileRecord& record : records)
        if (record.status != FileStatus::kPending) progress.fileEnded(record);
    convertBatch(request.options, records, progress, stop);

    const bool interrupted = stop.stopRequested();
    progress.finish(records, interrupted);
    int status = exitStatus(records, stop.signalNumber());
    if (!request.options.reportFile.isEmpty()) {
        try {
            WriteJsonReport(
                request.options.reportFile,
                JsonReport(records, interrupted, static_cast<double>(clock.nsecsElapsed()) / 1e9));
        } catch (const Failure& failure) {
            write(err, QStringLiteral("larkspan-convert: %1\n").arg(failure.description()));
            if (status == kExitConverted) status = kExitSomeFailed;
        }
    }
    return status;
}

}  // namespace larkspan::cli
