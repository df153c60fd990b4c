#pragma once

#include "FileRecord.h"
#include "Options.h"
#include "SourceCollector.h"

namespace larkspan::cli {

// The batch's records in the order of the sources, each with the output the
// window's run would give it (the same naming code, collisions included). An
// output that exists now, before the batch starts, is skipped or fails as
// `existing` says. A source with a known problem fails without an output.
FileRecords PlanBatch(const std::vector<CollectedSource>& sources, const QString& outFolder,
                      ExistingOutputs existing);

}  // namespace larkspan::cli
