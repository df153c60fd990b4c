#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>

#include "FileRecord.h"
#include "Options.h"

namespace larkspan {
class OutputFile;
}

namespace larkspan::cli {

// Puts the checked outputs of a batch in place. An output replaces only the
// file that was there when the batch was planned: one that appeared since (a
// second run into the same folder, a user) is never replaced. Its record is
// then skipped, fails, or takes the next free name, as the batch's rule for
// existing outputs says, and its note tells which.
class OutputPlacement {
public:
    // The records' outputs and sources are names no other output may take. An
    // output planned over a file whose identity the plan did not record may
    // replace the file found there now, at the batch's start.
    OutputPlacement(const FileRecords& records, ExistingOutputs existing);

    // Checks the output written since `started` and puts it in place; the record
    // ends converted or skipped. Throws Failure.
    // `code` is set to the failure's key before a throw of its own.
    void put(OutputFile& output, FileRecord& record, const QDateTime& started, const char*& code);

private:
    void putAside(OutputFile& output, FileRecord& record, const char*& code);

    ExistingOutputs existing_;
    QSet<QString> taken_;
    // The file each replaceable output may replace, by output.
    QHash<QString, SourceIdentity> planned_;
};

}  // namespace larkspan::cli
