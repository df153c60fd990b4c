#include "BatchPlan.h"

#include "conversion/FileChecks.h"
#include "conversion/OutputNames.h"
#include "platform/Failure.h"
#include "platform/Paths.h"

namespace larkspan::cli {
namespace {

// An output that is the source itself, under any name, fails its record.
bool failsAsOwnSource(FileRecord& record) {
    try {
        CheckOutputIsNotSource(record.source, record.output);
        return false;
    } catch (const Failure& failure) {
        record.status = FileStatus::kFailed;
        record.error = failure.description();
        record.code = QStringLiteral("output_is_source");
        return true;
    }
}

// What an output that exists already means for its record.
void settleExisting(FileRecord& record, ExistingOutputs existing) {
    const auto output = StatusOf(record.output);
    if (!output) return;
    // A symbolic link or another path may lead to the source itself.
    if (failsAsOwnSource(record)) return;
    const auto source = StatusOf(record.source);
    if (output->kind == FileKind::kFolder) {
        record.status = FileStatus::kFailed;
        record.error =
            QStringLiteral("A folder is in the way of the output %1.").arg(record.output);
        record.code = QStringLiteral("output_in_the_way");
        return;
    }
    switch (existing) {
        case ExistingOutputs::kOverwrite:
            record.outputExisted = true;
            break;
        case ExistingOutputs::kSkip:
            record.status = FileStatus::kSkipped;
            record.note = QStringLiteral("%1 exists").arg(record.output);
            break;
        case ExistingOutputs::kNewer:
            // An output carries its source's time as loaded: equal times mean
            // that version was converted.
            if (source && !source->isNewerThan(*output)) {
                record.status = FileStatus::kSkipped;
                record.note = QStringLiteral("%1 is newer than its source").arg(record.output);
            } else {
                record.outputExisted = true;
            }
            break;
        case ExistingOutputs::kFail:
            record.status = FileStatus::kFailed;
            record.error = QStringLiteral("The output %1 existed before the batch started.")
                               .arg(record.output);
            record.code = QStringLiteral("output_exists");
            break;
    }
    if (record.outputExisted)
        record.plannedOutput = SourceIdentity{output->device, output->inode, output->size,
                                              output->seconds, output->nanoseconds};
}

}  // namespace

int ShardOf(const QString& namedPath, int count) {
    // FNV-1a over the path's bytes, then a finishing mix so that the low bits
    // that pick the shard depend on every byte.
    quint64 hash = 14695981039346656037ull;
    QByteArray bytes;
    try {
        bytes = NativePath(namedPath);
    } catch (const Failure&) {
        bytes = namedPath.toUtf8();  // no file has this name; any fixed bytes will do
    }
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    return static_cast<int>(hash % static_cast<quint64>(count));
}

FileRecords PlanBatch(const std::vector<CollectedSource>& sources, const QStringList& namedPaths,
                      const PlanSettings& settings) {
    OutputClaims claims;
    for (const CollectedSource& source : sources)
        if (source.problem.isEmpty()) claims.reserve(source.path);
    const bool intoFolder = !settings.outFolder.isEmpty();

    FileRecords records;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const CollectedSource& source = sources[i];
        FileRecord record;
        record.source = source.path;
        if (!source.problem.isEmpty()) {
            record.status = FileStatus::kFailed;
            record.error = source.problem;
            record.code = source.code;
        } else {
            const QString wanted = OutputPathFor(source.path, intoFolder, settings.outFolder,
                                                 settings.format->extension);
            if (wanted == source.path) {
                record.output = wanted;
                failsAsOwnSource(record);
            } else {
                // A skipped source keeps its claim, so a batch run again names alike.
                record.output = claims.claim(source.path, wanted);
            }
        }
        const QString named =
            i < static_cast<std::size_t>(namedPaths.size()) ? namedPaths[i] : source.path;
        if (!settings.shard.isWhole() &&
            ShardOf(named, settings.shard.count) != settings.shard.index)
            continue;
        if (record.status == FileStatus::kPending) settleExisting(record, settings.existing);
        records.push_back(record);
    }
    return records;
}

}  // namespace larkspan::cli
