#pragma once

#include <QString>
#include <cstdio>
#include <memory>

#include "FileRecord.h"
#include "Options.h"

namespace larkspan {
class WorkFolder;
}

namespace larkspan::cli {

// "-" as the one path: the document comes from standard input and its output
// goes to standard output.
bool IsStreaming(const Options& options);
// Throws UsageError for what streaming cannot go with: another source, an
// output folder, a shard, pages compared into a folder.
void CheckStreaming(const Options& options);

// The document of standard input as a file the pool converts like any other,
// in a folder only this user may enter, which goes with the object (its output
// too) whatever became of the conversion.
class StreamedDocument {
public:
    // Reads standard input to its end; problem() says why it could not be kept.
    explicit StreamedDocument(int input);
    ~StreamedDocument();
    StreamedDocument(const StreamedDocument&) = delete;
    StreamedDocument& operator=(const StreamedDocument&) = delete;

    const QString& problem() const { return problem_; }
    // The file the pool is handed.
    const QString& source() const { return source_; }
    // The record as people and reports see it: the private paths named as the
    // standard streams.
    FileRecord shown(const FileRecord& record) const;

private:
    std::unique_ptr<WorkFolder> folder_;
    QString source_;
    QString problem_;
};

// Copies the output to the stream: "" when all of it went, else why not.
QString SendOutput(const QString& output, std::FILE* stream);

}  // namespace larkspan::cli
