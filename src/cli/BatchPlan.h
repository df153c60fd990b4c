#pragma once

#include <QStringList>

#include "FileRecord.h"
#include "Options.h"
#include "SourceCollector.h"

namespace larkspan::cli {

struct PlanSettings {
    // Empty: each output beside its source.
    QString outFolder;
    ExistingOutputs existing = ExistingOutputs::kOverwrite;
    const OutputFormat* format = &Word97Format();
    Shard shard;
};

// The batch's records in the order of the sources, each with the output the
// window's run would give it (the same naming code, collisions included) in the
// settings' format. Names are given over the whole list before the shard takes
// its share, so every shard names alike. No output is given a source's path: an
// output that would be its own source fails. An output that exists now, before
// the batch starts, is skipped or fails as `existing` says; a folder in its place
// fails. A source with a known problem fails without an output.
// namedPaths: each source's path as the command line or list named it.
FileRecords PlanBatch(const std::vector<CollectedSource>& sources, const QStringList& namedPaths,
                      const PlanSettings& settings);

// The shard (0 to count - 1) that takes a path as named: a hash of its bytes
// that every machine and every run computes alike.
int ShardOf(const QString& namedPath, int count);

}  // namespace larkspan::cli
