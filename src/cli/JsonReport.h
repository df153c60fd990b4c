#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "FileRecord.h"
#include "Options.h"

namespace larkspan::cli {

// The --report file: the header (what ran, how, when: see ReportHeader), the
// batch's counts, then one record per source in the order of the sources:
//   {"source": ..., "output": ... or null, "status": "converted" | "failed" |
//    "skipped" | "not_converted", "seconds": ..., "error": ... or null,
//    "code": a key of ErrorCodes() or null,
//    "note": ... or null, "lost": [{"kind", "count", "total", "where", "text"}],
//    "reshaped": [{"kind", "count", "text"}], "content": ... or null}
QByteArray JsonReport(const QJsonObject& header, const FileRecords& records, bool interrupted,
                      double seconds);

// The report's header: "program" {"name", "version"}, "office" {"program",
// "version"} (null where unknown), "options" as they were taken, "started" (ISO
// 8601 with the local offset).
QJsonObject ReportHeader(const Options& options, const QDateTime& started);

// One record as the report and the journal write it. The output is null unless
// the file has one in place (converted, or skipped for the one it had).
QJsonObject RecordObject(const FileRecord& record);
// The counts of the report's head.
QJsonObject CountsObject(const FileRecords& records, bool interrupted, double seconds);

// Throws Failure when no report could be written at the path, so that a batch
// does not convert for hours to lose its report at the end.
void CheckReportWritable(const QString& path);

// Writes the report whole or not at all. Throws Failure when it cannot.
void WriteJsonReport(const QString& path, const QByteArray& report);

}  // namespace larkspan::cli
