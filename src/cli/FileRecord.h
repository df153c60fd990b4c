#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "conversion/SourceIdentity.h"
#include "conversion/content/ContentSummary.h"
#include "conversion/content/ReshapeCounts.h"

namespace larkspan::cli {

// kNotConverted: the batch stopped before the file was converted (by a signal);
// the file is to be converted by a rerun.
enum class FileStatus { kPending, kConverted, kFailed, kSkipped, kNotConverted };

// One source of the batch and what became of it.
struct FileRecord {
    QString source;
    // Empty when the source gave no output name (it does not exist).
    QString output;
    // A file was at the output when the batch was planned and may be replaced;
    // any other file found there is left as it is.
    bool outputExisted = false;
    // That file as the plan saw it: only it is replaced (none: as it is when the
    // batch starts).
    std::optional<SourceIdentity> plannedOutput;
    FileStatus status = FileStatus::kPending;
    // Time spent on this file by an office, the check and the rename.
    double seconds = 0;
    // The office's own message, or why the file was not handed to an office.
    QString error;
    // The error's key in ErrorCodes(); empty without an error.
    QString code;
    // Why a file was skipped, or put elsewhere than planned.
    QString note;
    // What the output lacks of the source, when it was read back.
    std::vector<ContentLoss> losses;
    // What was reshaped in the loaded copy before it was stored: the sentences,
    // and the counts they were made of.
    QStringList reshaped;
    ReshapeCounts reshapeCounts;
    // The source's and the output's counts ("source", "output"); empty when not checked.
    QJsonObject content;
    // Its pages compared with the source's (--compare-pages), or why they
    // could not be ("failure"); empty when not compared.
    QJsonObject pages;
};

using FileRecords = std::vector<FileRecord>;

// "converted", "failed", "skipped", "not_converted", "pending".
QString StatusName(FileStatus status);

struct BatchCounts {
    int total = 0;
    int converted = 0;
    int failed = 0;
    int skipped = 0;
    int notConverted = 0;
    // Converted with something lost.
    int withLosses = 0;
};
BatchCounts CountRecords(const FileRecords& records);

}  // namespace larkspan::cli
