/*
 * Runs the command-line conversion from its arguments to an exit status. RunConvertCommand reads
 * and checks the request first, so usage errors, a missing output folder, or an unwritable report
 * or journal surface before any work; help and version return early. runBatch then plans the
 * records, reports the ones already settled, hands the pending ones to the office pool, and writes
 * the journal, progress summary, page reports and JSON report. In streaming mode the document is
 * read from standard input once, its output is copied to standard output, and record lines move to
 * the error stream.
 */
#include "ConvertCommand.h"

#include <unistd.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "BatchPlan.h"
#include "ConsoleDialogs.h"
#include "JsonReport.h"
#include "OfficePool.h"
#include "Options.h"
#include "PagesReport.h"
#include "ProgressReporter.h"
#include "ResultJournal.h"
#include "SourceCollector.h"
#include "StopSignals.h"
#include "StreamedDocument.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// A stop by signal N exits with 128 + N; for example, signal 2 gives 130.
constexpr int kExitSignalBase = 128;

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Flushed on every call, so each message appears at once even when the stream is buffered.
    std::fflush(stream);
}

// The paths of a --files-from list, one a line; blank lines are left out.
QStringList readPathList(const QString& name) {
    const bool standardInput = name == QLatin1String("-");
    QString error;
    // Standard input is read through /dev/stdin, with no size limit.
    auto bytes = ReadFileBytes(standardInput ? QStringLiteral("/dev/stdin") : name,
                               std::numeric_limits<qint64>::max(), &error);
    if (!bytes)
        throw UsageError(
            standardInput
                ? QStringLiteral("--files-from: the standard input cannot be read: %1").arg(error)
                : QStringLiteral("--files-from: %1 cannot be read: %2").arg(name, error));
    // The whole list is held in memory, and ReadPathList parses it from this buffer.
    QBuffer list(&*bytes);
    list.open(QIODevice::ReadOnly);
    return ReadPathList(list);
}

// What the command line asks for, checked before any work starts.
struct Request {
    Options options;
    QString outFolder;
    QStringList paths;
};

// Throws UsageError.
Request readRequest(const QStringList& arguments, ResultJournal& journal, std::FILE* out,
                    std::FILE* err) {
    Request request;
    request.options = ParseOptions(arguments);
    // Help and version skip every later check, so no folder, report or journal is checked or
    // opened for them.
    if (request.options.help || request.options.version) return request;
    if (IsStreaming(request.options)) {
        CheckStreaming(request.options);
        // A Word file is no text for a terminal; the user forgot the "> out.doc".
        if (::isatty(::fileno(out)) == 1)
            throw UsageError(
                QStringLiteral("- writes the output to standard output, which is a "
                               "terminal: send it to a file or a pipe"));
    }
    if (!request.options.outFolder.isEmpty()) {
        // A missing folder, or a path that is not a folder, fails as a usage error.
        request.outFolder = AbsolutePath(request.options.outFolder);
        if (!IsFolder(request.outFolder))
            throw UsageError(
                QStringLiteral("--out: the folder %1 does not exist").arg(request.outFolder));
    }
    // Found now, not after hours of converting.
    try {
        if (!request.options.reportFile.isEmpty()) CheckReportWritable(request.options.reportFile);
        // The journal is created here, before the batch. A sharded run passes the shard's text to
        // it; a whole run passes an empty string.
        if (!request.options.journalFile.isEmpty())
            journal.open(request.options.journalFile,
                         request.options.shard.isWhole() ? QString() : request.options.shard.text(),
                         err);
    } catch (const Failure& failure) {
        // Any Failure from these checks becomes a usage error and so leads to kExitBadUsage.
        throw UsageError(failure.description());
    }
    request.paths = request.options.paths;
    if (!request.options.filesFrom.isEmpty())
        request.paths += readPathList(request.options.filesFrom);
    return request;
}

// A source found under a path of the command line, named the way that path
// was: "docs/a.odt" for "docs", relative paths staying relative.
QString namedPath(const QString& named, const QString& absolute, const QString& source) {
    if (source == absolute) return named;
    const QString folder = absolute.endsWith(u'/') ? absolute : absolute + u'/';
    // A source outside the named folder keeps its absolute path.
    if (!source.startsWith(folder)) return source;
    QString prefix = named;
    while (prefix.size() > 1 && prefix.endsWith(u'/')) prefix.chop(1);
    // For named "docs/", absolute "/home/u/docs" and source "/home/u/docs/a/b.odt", folder is
    // "/home/u/docs/", the prefix loses its slash, and the result is "docs/a/b.odt".
    return prefix + u'/' + source.mid(folder.size());
}

QString extensionsText(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << (extension == QLatin1String("*") ? QStringLiteral("*")
                                                     : QStringLiteral("*.") + extension);
    return patterns.join(QStringLiteral(", "));
}

FileRecords planBatch(const Request& request, const StopSignals& stop, std::FILE* err) {
    ConsoleDialogs dialogs(err);
    SourceCollector collector(dialogs, request.options.extensions);
    QStringList named;
    for (const QString& path : request.paths) {
        // A stop while collecting ends the scan; the sources gathered so far are still planned.
        if (stop.stopRequested()) break;
        // The sources added by this path are the ones past this count, so named stays in step with
        // the collector's list, one name per source.
        const std::size_t before = collector.sources().size();
        const QString absolute = AbsolutePath(path);
        // A folder may hold nothing to convert, or only what the intake leaves out.
        if (collector.add(path) == 0 && IsFolder(absolute))
            write(err, QStringLiteral("larkspan-convert: warning: no file to convert in %1 "
                                      "(looked for %2)\n")
                           .arg(path, extensionsText(request.options.extensions)));
        for (std::size_t i = before; i < collector.sources().size(); ++i)
            named << namedPath(path, absolute, collector.sources()[i].path);
    }
    // An audit pairs each source with the name a conversion would give it.
    const ExistingOutputs existing =
        request.options.audit ? ExistingOutputs::kOverwrite : request.options.existing;
    return PlanBatch(collector.sources(), named,
                     {request.outFolder, existing, request.options.format, request.options.shard});
}

void convertBatch(const Options& options, FileRecords& records,
                  const std::function<void(const FileRecord&)>& fileEnded,
                  ProgressReporter& progress, const StopSignals& stop) {
    if (!stop.stopRequested()) {
        // The pool is built only if no stop came during planning.
        OfficePool pool(options.jobs, options.timeout, *options.format);
        pool.setMemoryLimit(options.memoryLimit);
        pool.setQuietLimit(options.quietLimit);
        pool.setReadBack(options.readBack);
        pool.setReadBackInOffice(options.readBackInOffice);
        pool.setAudit(options.audit);
        pool.setFailOnLoss(options.failOnLoss);
        pool.setReshape(options.reshape);
        pool.setExisting(options.existing);
        pool.setPagesFolder(options.comparePages);
        pool.setPageLimit(options.pageLimit);
        // The callbacks report each finished file, let the pool poll for a stop, advance the
        // progress, and record the longest-running file.
        pool.run(records,
                 {fileEnded, [&] { return stop.stopRequested(); }, [&] { progress.tick(); },
                  [&](const QString& source, double seconds) {
                      progress.setLongestWork(source, seconds);
                  }});
    }
    // A stop before the pool started leaves records that no office saw.
    for (FileRecord& record : records) {
        if (record.status != FileStatus::kPending) continue;
        record.status = FileStatus::kNotConverted;
        record.error = QStringLiteral("The batch was stopped before this file.");
        record.code = QStringLiteral("stopped");
    }
}

int exitStatus(const FileRecords& records, int stopSignal) {
    // A stop signal outranks failures: an interrupted batch exits with 128 + signal even if every
    // file converted.
    if (stopSignal != 0) return kExitSignalBase + stopSignal;
    return CountRecords(records).failed > 0 ? kExitSomeFailed : kExitConverted;
}

// pages.json and index.html; false, having said why, when either cannot be written.
bool writePagesReports(const QString& folder, const FileRecords& records, std::FILE* out,
                       std::FILE* err) {
    // Both reports are tried even when the first fails, so each problem is reported.
    bool written = true;
    for (const auto& [name, contents] :
         {std::pair{QStringLiteral("/pages.json"), PagesReport(records)},
          std::pair{QStringLiteral("/index.html"), PagesIndex(records)}}) {
        const QString report = folder + name;
        if (const QString problem = ReplaceFile(report, contents); !problem.isEmpty()) {
            write(err, QStringLiteral("larkspan-convert: %1 cannot be written: %2\n")
                           .arg(report, problem));
            written = false;
        }
    }
    // The summary is printed only when both files were written.
    if (written) write(out, PagesSummary(records, folder) + u'\n');
    return written;
}

// The streamed document's output copied to standard output, and every record
// named as the streams; a copy that did not go whole fails the file.
void sendStreamed(FileRecords& records, const StreamedDocument& stream, std::FILE* out,
                  std::FILE* err) {
    for (FileRecord& record : records) {
        if (record.status == FileStatus::kConverted) {
            // A failed copy turns a converted file into a failed one with the code output_stream,
            // and it then counts toward the exit status.
            if (const QString problem = SendOutput(record.output, out); !problem.isEmpty()) {
                record.status = FileStatus::kFailed;
                record.error =
                    QStringLiteral("The output could not be written to the standard output: %1")
                        .arg(problem);
                record.code = QStringLiteral("output_stream");
                write(err, QStringLiteral("larkspan-convert: %1\n").arg(record.error));
            }
        }
        record = stream.shown(record);
    }
}

// The batch from its plan to its reports. Record lines go to `lines`; a
// streamed document's output to `out`.
int runBatch(const Request& request, ResultJournal& journal, const StopSignals& stop,
             const StreamedDocument* stream, std::FILE* out, std::FILE* err) {
    // With a stream, standard output carries the document, so record lines go to the error stream.
    std::FILE* lines = stream ? err : out;
    // Wall-clock start for the report header; the elapsed seconds come from the monotonic timer
    // instead.
    const QDateTime started = QDateTime::currentDateTime();
    QElapsedTimer clock;
    clock.start();
    FileRecords records = planBatch(request, stop, err);
    ProgressReporter progress(lines, err, ProgressReporter::isTerminal(lines),
                              static_cast<int>(records.size()));
    auto fileEnded = [&](const FileRecord& record) {
        const FileRecord shown = stream ? stream->shown(record) : record;
        journal.fileEnded(shown);
        progress.fileEnded(shown);
    };
    // Records the plan already settled, failed or skipped, are reported here before any
    // conversion, through the same journal and progress path as converted files.
    for (const FileRecord& record : records)
        if (record.status != FileStatus::kPending) fileEnded(record);
    convertBatch(request.options, records, fileEnded, progress, stop);
    // Runs before the journal's finish and the reports, so a copy that fails is counted in them.
    if (stream) sendStreamed(records, *stream, out, err);

    // Read once, so the journal, the progress summary and the JSON report agree on whether the
    // batch was interrupted.
    const bool interrupted = stop.stopRequested();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    journal.finish(records, interrupted, seconds);
    progress.finish(records, interrupted);
    int status = exitStatus(records, stop.signalNumber());
    if (const QString& folder = request.options.comparePages; !folder.isEmpty()) {
        // A page report that fails turns a clean exit into kExitSomeFailed and leaves any other
        // status as it is.
        if (!writePagesReports(folder, records, lines, err) && status == kExitConverted)
            status = kExitSomeFailed;
    }
    if (!request.options.reportFile.isEmpty()) {
        // The JSON report is written last; a failure lowers only a clean exit status, as with the
        // page reports.
        try {
            WriteJsonReport(
                request.options.reportFile,
                JsonReport(ReportHeader(request.options, started), records, interrupted, seconds));
        } catch (const Failure& failure) {
            write(err, QStringLiteral("larkspan-convert: %1\n").arg(failure.description()));
            if (status == kExitConverted) status = kExitSomeFailed;
        }
    }
    return status;
}

}  // namespace

int RunConvertCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    Request request;
    ResultJournal journal;
    try {
        // The journal is declared out here because readRequest opens it and runBatch writes to it
        // afterwards.
        request = readRequest(arguments, journal, out, err);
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

    // The pages folder is made before the batch; if it cannot be made, no file is converted.
    if (const QString& folder = request.options.comparePages; !folder.isEmpty()) {
        if (const int error = MakeFolders(folder); error != 0) {
            write(err, QStringLiteral("larkspan-convert: %1 cannot be made: %2\n")
                           .arg(folder, QString::fromLocal8Bit(std::strerror(error))));
            return kExitSomeFailed;
        }
    }
    // Created once for the whole run; planning, the pool and the check after the streamed read all
    // poll it.
    StopSignals stop;
    if (!IsStreaming(request.options)) return runBatch(request, journal, stop, nullptr, out, err);
    // Read under the stop signals, so that a stop while it is read still takes its folder.
    const StreamedDocument stream(STDIN_FILENO);
    // A stop during the read exits with 128 + signal, before any batch or report.
    if (stop.stopRequested()) return kExitSignalBase + stop.signalNumber();
    if (!stream.problem().isEmpty()) {
        write(err, QStringLiteral("larkspan-convert: %1\n").arg(stream.problem()));
        return kExitSomeFailed;
    }
    // The streamed document replaces any command-line paths as the batch's only source.
    request.paths = {stream.source()};
    return runBatch(request, journal, stop, &stream, out, err);
}

}  // namespace larkspan::cli
