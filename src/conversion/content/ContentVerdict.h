#pragma once

#include <QString>
#include <vector>

#include "ContentSummary.h"

namespace larkspan {

// What a front asks of the content check: whether a loss keeps the output from
// being put in place. An output that holds none of its source's text never is.
struct ContentPolicy {
    bool refuseLoss = false;
};

// The one judgement of an output's content, for both fronts.
struct ContentVerdict {
    enum class Refusal { kNone, kNoTextArrived, kLost };

    std::vector<ContentLoss> losses;
    Refusal refusal = Refusal::kNone;

    bool refuses() const { return refusal != Refusal::kNone; }
    // Why the output is not put in place, naming the source (a path) and the
    // output it would have been; empty when it is.
    QString text(const QString& source, const QString& output) const;
};

// Judges what `output` kept of `source` (null: the output could not be read
// back, for readBackFailure, or cannot be at all when that is empty).
ContentVerdict JudgeContent(const ContentSummary& source, const ContentSummary* output,
                            const QString& readBackFailure, const ContentPolicy& policy);

}  // namespace larkspan
