#include "BatchPlan.h"

#include <QFileInfo>

#include "conversion/OutputNames.h"
#include "platform/Paths.h"

namespace larkspan::cli {

FileRecords PlanBatch(const std::vector<CollectedSource>& sources, const QString& outFolder,
                      ExistingOutputs existing) {
    FileRecords records;
    records.reserve(sources.size());
    OutputClaims claims;
    const bool intoFolder = !outFolder.isEmpty();
    for (const CollectedSource& source : sources) {
        FileRecord record;
        record.source = source.path;
        if (!source.problem.isEmpty()) {
            record.status = FileStatus::kFailed;
            record.error = source.problem;
            records.push_back(record);
            continue;
        }
        // A skipped source keeps its claim, so a batch run again names alike.
        record.output =
            claims.claim(source.path, OutputPathFor(source.path, intoFolder, outFolder));
        if (existing != ExistingOutputs::kOverwrite && PathExists(record.output)) {
            if (existing == ExistingOutputs::kSkip) {
                record.status = FileStatus::kSkipped;
            } else {
                record.status = FileStatus::kFailed;
                record.error = QStringLiteral("The output %1 existed before the batch started.")
                                   .arg(record.output);
            }
        }
        records.push_back(record);
    }
    return records;
}

}  // namespace larkspan::cli
