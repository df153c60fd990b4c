/*
 * Puts each checked output in place and settles clashes with files that appeared while the batch
 * ran. The constructor collects every source and output name into taken_, and for each output that
 * existed at planning it records in planned_ the identity of the file it may replace. put()
 * commits with that identity as the only replaceable file. When commit returns false, the batch's
 * ExistingOutputs rule decides what happens: skip the record, throw with code "output_exists", or
 * putAside(). putAside() tries numbered names that no record holds and that placeAt accepts.
 */
#include "OutputPlacement.h"

#include "conversion/OutputFile.h"
#include "conversion/OutputNames.h"
#include "platform/Failure.h"

namespace larkspan::cli {
namespace {

// More files of one name than a folder is ever expected to hold.
constexpr int kLastNumber = 10000;

}  // namespace

OutputPlacement::OutputPlacement(const FileRecords& records, ExistingOutputs existing)
    : existing_(existing) {
    for (const FileRecord& record : records) {
        // Sources are reserved as well as outputs, so a numbered name can never land on any
        // record's source or planned output.
        taken_.insert(record.source);
        if (!record.output.isEmpty()) taken_.insert(record.output);
        // An output that did not exist at planning gets no entry, so put() passes
        // Replaceable::none() and may replace nothing.
        if (!record.outputExisted) continue;
        // The plan's recorded identity is used first; without one, the identity of whatever sits
        // at the output now is taken; if neither yields a value, there is no entry.
        if (const auto planned =
                record.plannedOutput ? record.plannedOutput : IdentityOf(record.output))
            planned_.insert(record.output, *planned);
    }
}

void OutputPlacement::put(OutputFile& output, FileRecord& record, const QDateTime& started,
                          const char*& code) {
    const auto planned = planned_.constFind(record.output);
    // Both conditions are needed: an existing output without a recorded identity is treated like a
    // new one.
    const Replaceable replaceable = record.outputExisted && planned != planned_.cend()
                                        ? Replaceable::only(*planned)
                                        : Replaceable::none();
    if (output.commit(started, {}, replaceable)) {
        record.status = FileStatus::kConverted;
        return;
    }
    // A false commit is handled by the batch's rule, and the file found there is left untouched in
    // every branch.
    switch (existing_) {
        case ExistingOutputs::kSkip:
            record.status = FileStatus::kSkipped;
            record.note = QStringLiteral("%1 was written by someone else during the batch")
                              .arg(record.output);
            return;
        case ExistingOutputs::kFail:
            code = "output_exists";
            throw Failure(FailureNumber::kAutomationError,
                          QStringLiteral("The output %1 appeared during the batch: it was left "
                                         "as it is.")
                              .arg(record.output));
        // Overwrite and newer both fall back to a numbered name here, because the file that
        // appeared must not be replaced.
        case ExistingOutputs::kOverwrite:
        case ExistingOutputs::kNewer:
            putAside(output, record, code);
            return;
    }
}

// As a clash inside one batch does: "NAME (2).doc", "NAME (3).doc" and so on.
void OutputPlacement::putAside(OutputFile& output, FileRecord& record, const char*& code) {
    // For example, "a.doc" tries "a (2).doc", then "a (3).doc", skipping names in taken_ and names
    // placeAt refuses, up to number 10000.
    for (int number = 2; number <= kLastNumber; ++number) {
        const QString candidate = NumberedOutput(record.output, number);
        if (taken_.contains(candidate) || !output.placeAt(candidate)) continue;
        // Reserving the name stops a later record in the same batch from claiming it.
        taken_.insert(candidate);
        // The note is built before record.output is reassigned, so it names both the clashing name
        // and the new one.
        record.note = QStringLiteral("%1 appeared during the batch: the output is %2")
                          .arg(record.output, candidate);
        record.output = candidate;
        record.status = FileStatus::kConverted;
        return;
    }
    code = "output_exists";
    throw Failure(FailureNumber::kAutomationError,
                  QStringLiteral("The output %1 appeared during the batch, and no free name "
                                 "was found beside it.")
                      .arg(record.output));
}

}  // namespace larkspan::cli
