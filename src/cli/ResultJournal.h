#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <memory>

#include "FileRecord.h"
#include "platform/Paths.h"

namespace larkspan::cli {

// The --journal file: one JSON object per line, appended and handed to the
// system as each file ends, so that a run killed by its scheduler (SIGKILL)
// leaves a line for every file it finished:
//   a record as the report writes it ("source", "output", "status", "seconds",
//   "error", "code", "note", "lost", "reshaped", "content") and "shard"
// and at the end a line for each file the batch stopped before converting
// (status "not_converted"), then one line with the counts ("interrupted",
// "total", "converted", ... as in the report's head, and "shard"). Several runs may append to one
// journal: each line is written with one call.
class ResultJournal {
public:
    ResultJournal() = default;
    ResultJournal(const ResultJournal&) = delete;
    ResultJournal& operator=(const ResultJournal&) = delete;

    // Opens the file for appending, creating it. Throws Failure when it cannot.
    // A later failure to write is told once on err.
    void open(const QString& path, const QString& shard, std::FILE* err);
    bool isOpen() const { return file_ && file_->isOpen(); }

    void fileEnded(const FileRecord& record);
    void finish(const FileRecords& records, bool interrupted, double seconds);

private:
    void writeLine(const QJsonObject& object);

    std::unique_ptr<WritableFile> file_;
    QString path_;
    QString shard_;
    std::FILE* err_ = stderr;
    bool failed_ = false;
};

}  // namespace larkspan::cli
