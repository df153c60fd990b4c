#pragma once

#include <QByteArray>
#include <QString>

#include "FileRecord.h"

namespace larkspan::cli {

// The --report file: the batch's counts, then one record per source in the order
// of the sources:
//   {"source": ..., "output": ... or null, "status": "converted" | "failed" |
//    "skipped" | "interrupted", "seconds": ..., "error": ... or null}
QByteArray JsonReport(const FileRecords& records, bool interrupted, double seconds);

// Writes the report whole or not at all. Throws Failure when it cannot.
void WriteJsonReport(const QString& path, const QByteArray& report);

}  // namespace larkspan::cli
