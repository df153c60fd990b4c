/*
 * Turns a record's status into the word the record lines show, and tallies a batch's records by
 * status.
 */
#include "FileRecord.h"

namespace larkspan::cli {

// kPending leaves the switch and reaches the final return, so every enumerator gets a word.
QString StatusName(FileStatus status) {
    switch (status) {
        case FileStatus::kConverted:
            return QStringLiteral("converted");
        case FileStatus::kFailed:
            return QStringLiteral("failed");
        case FileStatus::kSkipped:
            return QStringLiteral("skipped");
        case FileStatus::kNotConverted:
            return QStringLiteral("not_converted");
        case FileStatus::kPending:
            break;
    }
    return QStringLiteral("pending");
}

// Pending records are counted with kNotConverted, so converted + failed + skipped + notConverted
// equals total; withLosses is a part of converted, not a fifth group.
BatchCounts CountRecords(const FileRecords& records) {
    BatchCounts counts;
    counts.total = static_cast<int>(records.size());
    for (const FileRecord& record : records) {
        switch (record.status) {
            case FileStatus::kConverted:
                ++counts.converted;
                if (!record.losses.empty()) ++counts.withLosses;
                break;
            case FileStatus::kFailed:
                ++counts.failed;
                break;
            case FileStatus::kSkipped:
                ++counts.skipped;
                break;
            case FileStatus::kNotConverted:
            case FileStatus::kPending:
                ++counts.notConverted;
                break;
        }
    }
    return counts;
}

}  // namespace larkspan::cli
