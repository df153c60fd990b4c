/*
 * Builds the one verdict on an output's content from its source's summary. When the output was
 * read back, the two summaries are compared. Otherwise the losses are only what the source links
 * to, what loading dropped, and a read-back failure if one was given. The policy then decides
 * whether those losses refuse the output.
 */
#include "ContentVerdict.h"

#include "platform/Paths.h"

namespace larkspan {

// Gives an empty string for kNone; the no-text reason names only the source's file name, while the
// loss reason names the whole output path and the joined briefs.
QString ContentVerdict::text(const QString& source, const QString& output) const {
    switch (refusal) {
        case Refusal::kNone:
            return {};
        case Refusal::kNoTextArrived:
            return QStringLiteral(
                       "The output of %1 holds none of its text: nothing was put "
                       "in place.")
                .arg(ExtractFileName(source));
        case Refusal::kLost:
            return QStringLiteral("%1 lost %2: nothing was put in place.")
                .arg(output, LossesBrief(losses));
    }
    return {};
}

ContentVerdict JudgeContent(const ContentSummary& source, const ContentSummary* output,
                            const QString& readBackFailure, const ContentPolicy& policy) {
    ContentVerdict verdict;
    if (output) {
        ContentComparison comparison = CompareContent(source, *output);
        verdict.losses = std::move(comparison.losses);
        // This is set before the policy check, so it wins over kLost and refuses the output
        // whatever the policy says.
        if (comparison.noTextArrived) verdict.refusal = ContentVerdict::Refusal::kNoTextArrived;
    } else {
        // A pdf cannot be read back; what the source links to is missing all the same.
        verdict.losses = LinkedContentLosses(source);
        const std::vector<ContentLoss> whileLoading = LostWhileLoading(source);
        verdict.losses.insert(verdict.losses.end(), whileLoading.begin(), whileLoading.end());
        // A failed read-back counts as one loss with no total (-1) and no place.
        if (!readBackFailure.isEmpty())
            verdict.losses.push_back(
                {QStringLiteral("its read-back check"),
                 QStringLiteral("The output could not be read back: %1").arg(readBackFailure),
                 QStringLiteral("read_back"),
                 1,
                 -1,
                 {}});
    }
    // A verdict with losses still refuses nothing unless refuseLoss is set.
    if (!verdict.refuses() && policy.refuseLoss && !verdict.losses.empty())
        verdict.refusal = ContentVerdict::Refusal::kLost;
    return verdict;
}

}  // namespace larkspan
